#include "editing/note_drawing.h"

#include <algorithm>

namespace tolvane {

bool DrawNote(Song& song, const EditState& edit, int anchorStep, int releaseStep, int row) {
    const int t = edit.EditTrack;
    if (!IsTrackNumber(t) || !IsGridStep(anchorStep) || !IsRow(row)) {
        return false;
    }
    const int lastStep = std::clamp(releaseStep, anchorStep, LastGridStep);
    const auto instrument = song.TrackInst[t];
    song.NoteGrid[t][anchorStep] = StartCell(row);
    song.InstGrid[t][anchorStep] = instrument;
    for (int s = anchorStep + 1; s <= lastStep; ++s) {
        song.NoteGrid[t][s] = ContinuationCell(row);
        song.InstGrid[t][s] = instrument;
    }
    RepairContinuation(song, t, lastStep + 1);
    return true;
}

std::optional<StepRange> EraseNoteAt(Song& song, const EditState& edit, int step) {
    const int t = edit.EditTrack;
    if (!IsTrackNumber(t) || !IsGridStep(step) || !HoldsNote(song.NoteGrid[t][step])) {
        return std::nullopt;
    }
    auto& notes = song.NoteGrid[t];
    int first = step;
    // A continuation with nothing before it (only a damaged file holds one) is taken as the start.
    while (first > 0 && IsContinuation(notes[first]) && HoldsNote(notes[first - 1])) {
        --first;
    }
    int s = first;
    do {
        notes[s] = EmptyCell;
        song.InstGrid[t][s] = 0;
        ++s;
    } while (s <= LastGridStep && IsContinuation(notes[s]));
    return StepRange{first, s - 1};
}

} // namespace tolvane
