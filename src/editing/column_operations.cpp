/*
 * Implements whole-column copy, cut, paste and space insertion over the song's three parallel
 * grids of notes, instruments and velocities. The commands move or clear the three cells of a step
 * together through MoveCell and EmptyCellAt, and skip the tracks that EditState reports as
 * untouched. Where a seam may split a note, RepairContinuations runs from the first step that may
 * now hold a continuation without its start. PasteInsert is OpenSpace followed by PasteOverwrite
 * at the same insertion step, so the paste lands in the gap just opened.
 */
#include "editing/column_operations.h"

#include <algorithm>

namespace tolvane {
namespace {

// A selection with its end still unset, or with an empty range, is not complete, and Copy, Cut and
// CopySelection then do nothing.
bool HasCompleteSelection(const EditState& edit) {
    return edit.HasSelection() && !edit.SelectionRange().Empty();
}

void MoveCell(Song& song, int track, int to, int from) {
    song.NoteGrid[track][to] = song.NoteGrid[track][from];
    song.InstGrid[track][to] = song.InstGrid[track][from];
    song.VelGrid[track][to] = song.VelGrid[track][from];
}

void EmptyCellAt(Song& song, int track, int step) {
    song.NoteGrid[track][step] = EmptyCell;
    song.InstGrid[track][step] = 0;
    song.VelGrid[track][step] = DefaultVelocity;
}

// The clipboard track that a paste writes onto `track`, or -1 when the paste leaves it alone: a
// clipboard of one track goes onto the edit track only.
int ClipTrackFor(const EditState& edit, const Clipboard& clip, const TrackSet& untouched,
                 int track) {
    if (clip.OneTrack >= 0) {
        return track == edit.EditTrack ? clip.OneTrack : -1;
    }
    return untouched[static_cast<std::size_t>(track)] ? -1 : track;
}

} // namespace

void CopySelection(const Song& song, const EditState& edit, Clipboard& clip) {
    if (!HasCompleteSelection(edit)) {
        return;
    }
    const StepRange range = edit.SelectionRange();
    const TrackSet untouched = edit.UntouchedTracks();
    // Built as a song of its own so that the shared repair can start the block with a note.
    Song block;
    for (int s = range.First; s <= range.Last; ++s) {
        for (int t = 0; t < TrackCount; ++t) {
            if (untouched[t]) {
                continue;
            }
            block.NoteGrid[t][s - range.First] = song.NoteGrid[t][s];
            block.InstGrid[t][s - range.First] = song.InstGrid[t][s];
            block.VelGrid[t][s - range.First] = song.VelGrid[t][s];
        }
    }
    // Repairing from step 0 makes a first copied cell that continued an earlier note into a start
    // cell; the empty TrackSet lets every track of the block be repaired.
    RepairContinuations(block, 0, TrackSet{});
    // Assigning whole grids replaces everything the clipboard held, so steps past the new block
    // read as empty.
    clip.ClipLastStep = range.Last - range.First;
    clip.ClipNotes = block.NoteGrid;
    clip.ClipInsts = block.InstGrid;
    clip.OneTrack = edit.EditTrackOnly ? edit.EditTrack : -1;
    clip.ClipVels = block.VelGrid;
}

bool Copy(const Song& song, EditState& edit, Clipboard& clip) {
    if (!HasCompleteSelection(edit)) {
        return false;
    }
    CopySelection(song, edit, clip);
    edit.ClearSelection();
    return true;
}

bool Cut(Song& song, EditState& edit, Clipboard& clip) {
    if (!HasCompleteSelection(edit)) {
        return false;
    }
    CopySelection(song, edit, clip);
    const TrackSet untouched = edit.UntouchedTracks();
    const int first = edit.SelectionRange().First;
    const int count = clip.ClipLastStep + 1;
    // Each step from the first selected one takes the cells from `count` steps later. With a
    // selection of 10 to 11, count is 2 and step 12 moves to 10; the last source read is
    // LastGridStep.
    for (int s = first; s <= LastGridStep - count; ++s) {
        for (int t = 0; t < TrackCount; ++t) {
            if (!untouched[t]) {
                MoveCell(song, t, s, s + count);
            }
        }
    }
    // The seam step now holds what followed the selection. If that was a continuation of a note
    // begun inside the cut, the repair makes it a start.
    RepairContinuations(song, first, untouched);
    // The last `count` steps were moved left, so they are emptied; when the selection reaches the
    // end nothing moved, and this empties the selection itself.
    for (int s = StepCount - count; s <= LastGridStep; ++s) {
        for (int t = 0; t < TrackCount; ++t) {
            if (!untouched[t]) {
                EmptyCellAt(song, t, s);
            }
        }
    }
    edit.ClearSelection();
    return true;
}

void PasteOverwrite(Song& song, const EditState& edit, const Clipboard& clip) {
    const int first = edit.InsertionStep();
    // The paste covers ClipLastStep + 1 steps but stops at the grid's last step: six steps at 998
    // write 998 to 1000 only.
    const int last = std::min(first + std::clamp(clip.ClipLastStep, 0, LastGridStep), LastGridStep);
    const TrackSet untouched = edit.UntouchedTracks();
    // Tracks the paste leaves alone are excluded from the repair, so their notes stay as they
    // were.
    TrackSet unwritten;
    for (int t = 0; t < TrackCount; ++t) {
        const int from = ClipTrackFor(edit, clip, untouched, t);
        if (from < 0 || from >= TrackCount) {
            unwritten.set(static_cast<std::size_t>(t));
            continue;
        }
        for (int s = first; s <= last; ++s) {
            song.NoteGrid[t][s] = clip.ClipNotes[from][s - first];
            song.InstGrid[t][s] = clip.ClipInsts[from][s - first];
            song.VelGrid[t][s] = clip.ClipVels[from][s - first];
        }
    }
    // The step after the pasted range may continue a note whose earlier cells were overwritten;
    // when the paste reaches the grid's end there is no such step.
    if (last < LastGridStep) {
        RepairContinuations(song, last + 1, unwritten);
    }
}

void OpenSpace(Song& song, const EditState& edit, int count) {
    if (count < 1) {
        return;
    }
    // No gap needs more than StepCount steps to push everything off the grid, so a count of 30000
    // acts as a whole-grid gap.
    count = std::min(count, StepCount);
    const TrackSet untouched = edit.UntouchedTracks();
    const int gapStart = edit.InsertionStep();
    const int shiftedStart = gapStart + count;
    // Steps move from the end downwards so each source is read before the shift overwrites it.
    // With count 2 at step 5, step 1000 takes 998 first and step 7 takes 5 last, and what stood in
    // 999 and 1000 is lost.
    for (int s = LastGridStep; s >= shiftedStart; --s) {
        for (int t = 0; t < TrackCount; ++t) {
            if (!untouched[t]) {
                MoveCell(song, t, s, s - count);
            }
        }
    }
    // When the gap reaches past the grid, as 5 steps at 998 do (shiftedStart 1003), nothing moved
    // and only the steps up to the grid's last one are emptied.
    const int gapLast = std::min(shiftedStart - 1, LastGridStep);
    for (int s = gapStart; s <= gapLast; ++s) {
        for (int t = 0; t < TrackCount; ++t) {
            if (!untouched[t]) {
                EmptyCellAt(song, t, s);
            }
        }
    }
    // A note split by the gap resumes at shiftedStart as a continuation, so the repair turns it
    // into a start there.
    if (shiftedStart <= LastGridStep) {
        RepairContinuations(song, shiftedStart, untouched);
    }
}

void PasteInsert(Song& song, const EditState& edit, const Clipboard& clip) {
    // A clipboard with ClipLastStep 0, as before any copy, opens one step, which the paste then
    // fills with its cells.
    OpenSpace(song, edit, std::clamp(clip.ClipLastStep, 0, LastGridStep) + 1);
    PasteOverwrite(song, edit, clip);
}

void InsertSpace(Song& song, const EditState& edit) {
    OpenSpace(song, edit, 1);
}

} // namespace tolvane
