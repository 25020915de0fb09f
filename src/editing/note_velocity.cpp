/*
 * Reads and writes note velocities on one track, using NoteSpanAt to find the steps of the note at
 * a given step. A note's velocity is read from its first cell and written to every cell of its
 * span through WriteVelocity. The bulk setter and NotesForVelocity both scan the edit track over
 * the selection, else the whole grid, and count only start cells, so they agree on which notes are
 * meant.
 */
#include "editing/note_velocity.h"

#include "editing/note_drawing.h"

#include <algorithm>
#include <cstdint>

namespace tolvane {
namespace {

// Both callers hold the value to MinVelocity..MaxVelocity (1..127) first, so it fits the byte.
void WriteVelocity(Song& song, int track, const StepRange& span, int velocity) {
    for (int s = span.First; s <= span.Last; ++s) {
        song.VelGrid[track][s] = static_cast<std::uint8_t>(velocity);
    }
}

// The range with a selection, else the whole grid.
StepRange NotesRange(const EditState& edit) {
    return edit.HasSelection() ? edit.SelectionRange() : StepRange{0, LastGridStep};
}

} // namespace

std::optional<int> VelocityAt(const Song& song, int track, int step) {
    const std::optional<StepRange> span = NoteSpanAt(song, track, step);
    if (!span) {
        return std::nullopt;
    }
    // The start's cell is the one read, so every step of the note gives the same answer.
    return song.VelGrid[track][span->First];
}

bool ChangeVelocityAt(Song& song, const EditState& edit, int step, int delta) {
    const int t = edit.EditTrack;
    const std::optional<StepRange> span = NoteSpanAt(song, t, step);
    if (!span) {
        return false;
    }
    const int before = song.VelGrid[t][span->First];
    // At 127, a delta of +8 clamps back to 127, so the function returns false even though it
    // rewrote the note.
    const int after = std::clamp(before + delta, MinVelocity, MaxVelocity);
    WriteVelocity(song, t, *span, after);
    return after != before;
}

int SetVelocityOfNotes(Song& song, const EditState& edit, int velocity) {
    const int t = edit.EditTrack;
    if (!IsTrackNumber(t)) {
        return 0;
    }
    velocity = std::clamp(velocity, MinVelocity, MaxVelocity);
    const StepRange range = NotesRange(edit);
    int notes = 0;
    for (int s = range.First; s <= range.Last; ++s) {
        // Only starts count. A note beginning before the selection is skipped, while one starting
        // inside is written over its whole span, past the selection's end if it runs on.
        if (ClassOf(song.NoteGrid[t][s]) == CellClass::Start) {
            WriteVelocity(song, t, *NoteSpanAt(song, t, s), velocity);
            ++notes;
        }
    }
    return notes;
}

VelocityTarget NotesForVelocity(const Song& song, const EditState& edit) {
    const int t = edit.EditTrack;
    VelocityTarget target;
    if (!IsTrackNumber(t)) {
        return target;
    }
    const StepRange range = NotesRange(edit);
    for (int s = range.First; s <= range.Last; ++s) {
        if (ClassOf(song.NoteGrid[t][s]) == CellClass::Start) {
            // Post-increment: the test sees the count before this note, so only the first start
            // sets FirstVelocity.
            if (target.Notes++ == 0) {
                target.FirstVelocity = song.VelGrid[t][s];
            }
        }
    }
    return target;
}

} // namespace tolvane
