#pragma once

#include "song/cell.h"

#include <optional>

namespace tolvane {

// The channel and key a note sounds on.
struct NoteAddress {
    int Channel = 0;
    int Key = 0;
    bool operator==(const NoteAddress&) const = default;
};

// A track's percussion state, set by each instrument set-up: while DrumFlag is set every note of
// the track sounds DrumNote on the percussion channel.
struct DrumState {
    bool DrumFlag = false;
    int DrumNote = 0;
    bool operator==(const DrumState&) const = default;
};

constexpr NoteAddress AddressOf(int track, const DrumState& drum, int row) {
    return drum.DrumFlag ? NoteAddress{PercussionChannel, drum.DrumNote}
                         : NoteAddress{track, MidiNoteOfRow(row)};
}

// The percussion state after an instrument set-up.
constexpr DrumState DrumStateAfter(const DrumState& before, int instrument) {
    return IsPercussion(instrument) ? DrumState{true, PercussionKey(instrument)}
                                    : DrumState{false, before.DrumNote};
}

// What one track does at one step, in this order.
struct StepEvents {
    std::optional<int> Program; // instrument set-up of the starting note
    std::optional<NoteAddress> NoteOff;
    std::optional<NoteAddress> NoteOn;
};

// The per-track state machine that turns a track's cells, step by step, into note and instrument
// events; live play and the MIDI export both run it.
//
// A start sets up its instrument when it differs from the last one set up, ends the note
// sounding on the track and strikes its own; an empty cell ends the sounding note; a continuation
// sends nothing. A note-off goes to the channel and key its note-on went to, so a switch between a
// percussion sound and a program (or between two percussion sounds) cannot leave a note hanging.
// Where the track held a continuation with nothing struck (play began inside a note) the ending
// note-off is still sent, for the continuation's row.
class TrackStepper {
public:
    explicit TrackStepper(int track = 0) : track_(track) {}

    // Starts afresh: nothing sounding, no instrument set up yet.
    void Reset(const DrumState& drum);

    StepEvents Step(Cell cell, int instrument);

    // The closing step after the last one: ends whatever still sounds.
    StepEvents Close() { return Step(EmptyCell, 0); }

    Cell PrevCell() const { return prevCell_; }
    int PrevInst() const { return prevInst_; }
    const DrumState& Drum() const { return drum_; }

private:
    int track_;
    Cell prevCell_ = EmptyCell;
    int prevInst_ = -1;
    DrumState drum_;
    std::optional<NoteAddress> sounding_;
};

} // namespace tolvane
