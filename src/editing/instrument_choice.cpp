/*
 * Writes the instrument chosen from the list onto the edit track's selected note cells, then makes
 * it the track's current instrument.
 */
#include "editing/instrument_choice.h"

namespace tolvane {

bool ApplyInstrumentChoice(Song& song, const EditState& edit, int instrument) {
    const int t = edit.EditTrack;
    if (!IsInstrument(instrument) || !IsTrackNumber(t)) {
        return false;
    }
    const auto value = static_cast<Cell>(instrument);
    // Without a selection, only TrackInst changes.
    if (edit.HasSelection()) {
        const StepRange range = edit.SelectionRange();
        for (int s = range.First; s <= range.Last; ++s) {
            // Start and continuation cells both match this test; empty cells inside the selection
            // keep their instrument.
            if (HoldsNote(song.NoteGrid[t][s])) {
                song.InstGrid[t][s] = value;
            }
        }
    }
    song.TrackInst[t] = value;
    return true;
}

} // namespace tolvane
