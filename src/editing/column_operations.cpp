#include "editing/column_operations.h"

#include <algorithm>

namespace tolvane {
namespace {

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

} // namespace

void CopySelection(const Song& song, const EditState& edit, Clipboard& clip) {
    if (!HasCompleteSelection(edit)) {
        return;
    }
    const StepRange range = edit.SelectionRange();
    // Built as a song of its own so that the shared repair can start the block with a note.
    Song block;
    for (int s = range.First; s <= range.Last; ++s) {
        for (int t = 0; t < TrackCount; ++t) {
            if (edit.Hidden[t]) {
                continue;
            }
            block.NoteGrid[t][s - range.First] = song.NoteGrid[t][s];
            block.InstGrid[t][s - range.First] = song.InstGrid[t][s];
            block.VelGrid[t][s - range.First] = song.VelGrid[t][s];
        }
    }
    RepairContinuations(block, 0, TrackSet{});
    clip.ClipLastStep = range.Last - range.First;
    clip.ClipNotes = block.NoteGrid;
    clip.ClipInsts = block.InstGrid;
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
    const int first = edit.SelectionRange().First;
    const int count = clip.ClipLastStep + 1;
    for (int s = first; s <= LastGridStep - count; ++s) {
        for (int t = 0; t < TrackCount; ++t) {
            if (!edit.Hidden[t]) {
                MoveCell(song, t, s, s + count);
            }
        }
    }
    RepairContinuations(song, first, edit.Hidden);
    for (int s = StepCount - count; s <= LastGridStep; ++s) {
        for (int t = 0; t < TrackCount; ++t) {
            if (!edit.Hidden[t]) {
                EmptyCellAt(song, t, s);
            }
        }
    }
    edit.ClearSelection();
    return true;
}

void PasteOverwrite(Song& song, const EditState& edit, const Clipboard& clip) {
    const int first = edit.InsertionStep();
    const int last = std::min(first + std::clamp(clip.ClipLastStep, 0, LastGridStep), LastGridStep);
    for (int s = first; s <= last; ++s) {
        for (int t = 0; t < TrackCount; ++t) {
            if (edit.Hidden[t]) {
                continue;
            }
            song.NoteGrid[t][s] = clip.ClipNotes[t][s - first];
            song.InstGrid[t][s] = clip.ClipInsts[t][s - first];
            song.VelGrid[t][s] = clip.ClipVels[t][s - first];
        }
    }
    if (last < LastGridStep) {
        RepairContinuations(song, last + 1, edit.Hidden);
    }
}

void OpenSpace(Song& song, const EditState& edit, int count) {
    if (count < 1) {
        return;
    }
    count = std::min(count, StepCount);
    const int gapStart = edit.InsertionStep();
    const int shiftedStart = gapStart + count;
    for (int s = LastGridStep; s >= shiftedStart; --s) {
        for (int t = 0; t < TrackCount; ++t) {
            if (!edit.Hidden[t]) {
                MoveCell(song, t, s, s - count);
            }
        }
    }
    const int gapLast = std::min(shiftedStart - 1, LastGridStep);
    for (int s = gapStart; s <= gapLast; ++s) {
        for (int t = 0; t < TrackCount; ++t) {
            if (!edit.Hidden[t]) {
                EmptyCellAt(song, t, s);
            }
        }
    }
    if (shiftedStart <= LastGridStep) {
        RepairContinuations(song, shiftedStart, edit.Hidden);
    }
}

void PasteInsert(Song& song, const EditState& edit, const Clipboard& clip) {
    OpenSpace(song, edit, std::clamp(clip.ClipLastStep, 0, LastGridStep) + 1);
    PasteOverwrite(song, edit, clip);
}

void InsertSpace(Song& song, const EditState& edit) {
    OpenSpace(song, edit, 1);
}

} // namespace tolvane
