/*
 * Draws and erases single notes in a track's note, instrument and velocity grids. A note is a
 * start cell followed by continuation cells in consecutive steps. Drawing writes that run with one
 * instrument and the default velocity, then hands the step after it to RepairContinuation. Erasing
 * first finds the run with NoteSpanAt and then clears every step of it. The edit-track forms read
 * the track from EditState and otherwise defer to the track forms.
 */
#include "editing/note_drawing.h"

#include <algorithm>

namespace tolvane {

bool DrawNote(Song& song, const EditState& edit, int anchorStep, int releaseStep, int row) {
    const int t = edit.EditTrack;
    if (!IsTrackNumber(t)) {
        return false;
    }
    return DrawNoteOnTrack(song, t, song.TrackInst[t], {anchorStep, releaseStep}, row);
}

bool DrawNoteOnTrack(Song& song, int t, int instrument, StepRange steps, int row) {
    const int anchorStep = steps.First;
    if (!IsTrackNumber(t) || !IsGridStep(anchorStep) || !IsRow(row)) {
        return false;
    }
    // The last step is clamped between the anchor and 1000. For example, anchor 5 with release 2
    // gives 5..5, and anchor 998 with release 1005 gives 998..1000.
    const int lastStep = std::clamp(steps.Last, anchorStep, LastGridStep);
    for (int s = anchorStep; s <= lastStep; ++s) {
        song.NoteGrid[t][s] = s == anchorStep ? StartCell(row) : ContinuationCell(row);
        song.InstGrid[t][s] = static_cast<std::int16_t>(instrument);
        song.VelGrid[t][s] = DefaultVelocity;
    }
    // A cut older note's tail would begin at step lastStep + 1. For example, drawing 4..5 over a
    // 60 note on 2..9 leaves 1060 at step 6, which the tests expect to read 60 afterwards.
    RepairContinuation(song, t, lastStep + 1);
    return true;
}

std::optional<StepRange> NoteSpanAt(const Song& song, int track, int step) {
    if (!IsTrackNumber(track) || !IsGridStep(step) || !HoldsNote(song.NoteGrid[track][step])) {
        return std::nullopt;
    }
    const auto& notes = song.NoteGrid[track];
    int first = step;
    // A continuation with nothing before it (only a damaged file holds one) is taken as the start.
    while (first > 0 && IsContinuation(notes[first]) && HoldsNote(notes[first - 1])) {
        --first;
    }
    int last = first;
    // Only continuations extend the span, so a following start cell ends it, even one in the same
    // row.
    while (last < LastGridStep && IsContinuation(notes[last + 1])) {
        ++last;
    }
    return StepRange{first, last};
}

std::optional<StepRange> EraseNoteAt(Song& song, const EditState& edit, int step) {
    return EraseNoteOnTrack(song, edit.EditTrack, step);
}

std::optional<StepRange> EraseNoteOnTrack(Song& song, int t, int step) {
    const std::optional<StepRange> span = NoteSpanAt(song, t, step);
    if (!span) {
        return std::nullopt;
    }
    // Erased steps return to an empty cell, instrument 0 and the default velocity.
    for (int s = span->First; s <= span->Last; ++s) {
        song.NoteGrid[t][s] = EmptyCell;
        song.InstGrid[t][s] = 0;
        song.VelGrid[t][s] = DefaultVelocity;
    }
    return span;
}

} // namespace tolvane
