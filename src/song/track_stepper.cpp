/*
 * Each Step compares the class of the previous cell with that of the current cell, and emits, in
 * order, an instrument set-up, a note-off and a note-on. It remembers where the struck note went,
 * so the next note-off reaches it.
 */
#include "song/track_stepper.h"

namespace tolvane {

void TrackStepper::Reset(const DrumState& drum) {
    prevCell_ = EmptyCell;
    prevInst_ = -1;
    drum_ = drum;
    sounding_.reset();
}

StepEvents TrackStepper::Step(Cell cell, int instrument) {
    if (!IsInstrument(instrument)) {
        instrument = 0;
    }
    const CellClass prev = ClassOf(prevCell_);
    const CellClass cur = ClassOf(cell);
    StepEvents events;

    if (cur == CellClass::Start && instrument != prevInst_) {
        events.Program = instrument;
        // The drum state changes before the note-off is addressed. The note-off therefore uses
        // sounding_, not a fresh AddressOf.
        drum_ = DrumStateAfter(drum_, instrument);
    }
    if (prev != CellClass::Empty && cur != CellClass::Continuation) {
        // sounding_ is empty only when nothing was struck, as with a continuation at the start.
        // The address then comes from the previous row.
        events.NoteOff = sounding_ ? *sounding_ : AddressOf(track_, drum_, RowOf(prevCell_));
        sounding_.reset();
    }
    if (cur == CellClass::Start) {
        events.NoteOn = AddressOf(track_, drum_, RowOf(cell));
        sounding_ = events.NoteOn;
        // Only a start records its instrument, so an unchanged instrument is not set up again.
        prevInst_ = instrument;
    }
    prevCell_ = cell;
    return events;
}

} // namespace tolvane
