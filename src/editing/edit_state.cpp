/*
 * Implements the EditState queries and setters that are not inline. The selection and the
 * insertion position are cut to steps 0..LastGridStep. The set of tracks the commands skip is
 * worked out here. Hide and select changes are guarded so that the edit track is never hidden.
 */
#include "editing/edit_state.h"

#include <algorithm>

namespace tolvane {

StepRange EditState::SelectionRange() const {
    // If SelEnd is still -1 during a press, Last is -1 and the range is empty; for example,
    // SelStart 4 with SelEnd 2000 gives {4, 1000}.
    return {std::max(SelStart, 0), std::min(SelEnd, LastGridStep)};
}

int EditState::InsertionStep() const {
    return std::clamp(InsertPos, 0, LastGridStep);
}

TrackSet EditState::UntouchedTracks() const {
    // Without Edit Track Only, or when the edit track number is out of range, the commands skip
    // just the hidden tracks.
    if (!EditTrackOnly || !IsTrackNumber(EditTrack)) {
        return Hidden;
    }
    TrackSet untouched;
    untouched.set();
    untouched.reset(static_cast<std::size_t>(EditTrack));
    return untouched;
}

bool EditState::SetHidden(int track, bool hidden) {
    if (!IsTrackNumber(track)) {
        return false;
    }
    // Refusing this keeps the invariant that the edit track is never hidden, so SelectTrack and
    // SetHidden together cannot reach that state.
    if (hidden && track == EditTrack) {
        return false;
    }
    Hidden[track] = hidden;
    return true;
}

bool EditState::SelectTrack(int track) {
    if (!CanSelectTrack(track)) {
        return false;
    }
    EditTrack = track;
    return true;
}

} // namespace tolvane
