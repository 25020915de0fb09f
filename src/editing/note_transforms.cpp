/*
 * Rewrites note cells in place for transpose, flip and reverse. Transpose and flip share MapRows,
 * which maps the row of each note cell over a step range on the tracks that are not left
 * untouched, and rebuilds the cell with its old start or continuation class. Reverse instead
 * copies each track's range into scratch arrays and writes it back mirrored. Flip and reverse then
 * call RepairAfterSelection, because the step after a selection may continue a note whose earlier
 * cells were just changed.
 */
#include "editing/note_transforms.h"

#include <array>
#include <cstdint>

namespace tolvane {
namespace {

// The range with a selection, else the whole grid.
StepRange RangeOrGrid(const EditState& edit) {
    return edit.HasSelection() ? edit.SelectionRange() : StepRange{0, LastGridStep};
}

// Cell values outside the encoding are left as they are: they hold no row to move.
template <typename RowMap>
void MapRows(Song& song, const EditState& edit, StepRange range, RowMap map) {
    const TrackSet untouched = edit.UntouchedTracks();
    for (int t = 0; t < TrackCount; ++t) {
        if (untouched[t]) {
            continue;
        }
        for (int s = range.First; s <= range.Last; ++s) {
            Cell& cell = song.NoteGrid[t][s];
            if (!HoldsNote(cell)) {
                continue;
            }
            // The class is read from the old cell before it is overwritten, so a note keeps its
            // length and shape and only its row changes.
            const int row = map(RowOf(cell));
            cell = IsContinuation(cell) ? ContinuationCell(row) : StartCell(row);
        }
    }
}

void RepairAfterSelection(Song& song, const EditState& edit, StepRange range) {
    // Only a selection can leave cells after the range: without one the range is the whole grid,
    // or for Reverse it ends at the song's end. The Last < LastGridStep test keeps Last + 1 inside
    // the grid.
    if (edit.HasSelection() && !range.Empty() && range.Last < LastGridStep) {
        RepairContinuations(song, range.Last + 1, edit.UntouchedTracks());
    }
}

} // namespace

bool Transpose(Song& song, const EditState& edit, int index, int semitones) {
    if (index != TransposeDownIndex && index != TransposeUpIndex) {
        return false;
    }
    // Rows count downwards from the highest pitch.
    const int delta = (index == TransposeDownIndex ? 1 : -1) * (semitones % RowCount);
    // Unlike Flip and Reverse, no repair follows, so cells after the selection keep their row and
    // class.
    MapRows(song, edit, RangeOrGrid(edit),
            [delta](int row) { return (row + delta + RowCount) % RowCount; });
    return true;
}

void FlipNotes(Song& song, const EditState& edit) {
    const StepRange range = RangeOrGrid(edit);
    MapRows(song, edit, range, [](int row) { return RowCount - 1 - row; });
    RepairAfterSelection(song, edit, range);
}

void ReverseNotes(Song& song, const EditState& edit) {
    const TrackSet untouched = edit.UntouchedTracks();
    const int songEnd = FindSongEnd(song, untouched);
    const StepRange range = edit.HasSelection() ? edit.SelectionRange() : StepRange{0, songEnd};
    if (range.Empty()) {
        return;
    }
    // These are scratch arrays indexed by step. Each track's pass fills every entry of the range
    // before the write-back reads it, so sharing them across tracks carries nothing over.
    std::array<Cell, StepCount> notes{};
    std::array<Cell, StepCount> instruments{};
    std::array<std::uint8_t, StepCount> velocities{};
    for (int t = 0; t < TrackCount; ++t) {
        if (untouched[t]) {
            continue;
        }
        // Walking backwards, a cell continues a note exactly when the cell after it did: the last
        // step of each note becomes the start of the mirrored one.
        CellClass after = CellClass::Empty;
        for (int s = range.Last; s >= range.First; --s) {
            const Cell cell = song.NoteGrid[t][s];
            const CellClass cellClass = ClassOf(cell);
            // Instrument and velocity are taken per cell and mirrored with it, so every cell of a
            // note keeps the values it had.
            instruments[s] = song.InstGrid[t][s];
            velocities[s] = song.VelGrid[t][s];
            if (cellClass == CellClass::Empty) {
                notes[s] = EmptyCell;
            } else if (after == CellClass::Continuation) {
                notes[s] = ContinuationCell(RowOf(cell));
            } else {
                notes[s] = StartCell(RowOf(cell));
            }
            after = cellClass;
        }
        for (int s = range.First; s <= range.Last; ++s) {
            // Step s takes the cell of its mirror image: in range 4..8, step 4 gets step 8's cell
            // and step 6 keeps its own.
            const int mirrored = range.First + range.Last - s;
            song.NoteGrid[t][s] = notes[mirrored];
            song.InstGrid[t][s] = instruments[mirrored];
            song.VelGrid[t][s] = velocities[mirrored];
        }
    }
    RepairAfterSelection(song, edit, range);
}

} // namespace tolvane
