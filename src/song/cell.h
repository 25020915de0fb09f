#pragma once

#include <cstdint>

// The cell encoding of the note grid and the instrument numbering that every layer relies on.
namespace tolvane {

using Cell = std::int16_t;

inline constexpr int TrackCount = 8;
inline constexpr int StepCount = 1001; // steps 0..1000, each a sixteenth note
inline constexpr int LastGridStep = StepCount - 1;
inline constexpr int RowCount = 128; // row 0 at the top sounds MIDI note 127

inline constexpr Cell EmptyCell = -1;
inline constexpr Cell ContinuationBase = 1000;

enum class CellClass { Empty = 0, Start = 1, Continuation = 2 };

// Values outside the encoding (below -1, 128..999, above 1127) can only come from a file written by
// other means. They class as empty, so no reader ever takes a row from them.
constexpr CellClass ClassOf(Cell v) {
    if (v >= 0 && v < RowCount) {
        return CellClass::Start;
    }
    if (v >= ContinuationBase && v < ContinuationBase + RowCount) {
        return CellClass::Continuation;
    }
    return CellClass::Empty;
}

constexpr bool HoldsNote(Cell v) {
    return ClassOf(v) != CellClass::Empty;
}
constexpr bool IsContinuation(Cell v) {
    return ClassOf(v) == CellClass::Continuation;
}

// The row of a start or continuation; callers check HoldsNote first.
constexpr int RowOf(Cell v) {
    return v % ContinuationBase;
}

constexpr Cell StartCell(int row) {
    return static_cast<Cell>(row);
}
constexpr Cell ContinuationCell(int row) {
    return static_cast<Cell>(ContinuationBase + row);
}

constexpr int MidiNoteOfRow(int row) {
    return RowCount - 1 - row;
}

constexpr bool IsGridStep(int step) {
    return step >= 0 && step <= LastGridStep;
}
constexpr bool IsRow(int row) {
    return row >= 0 && row < RowCount;
}

// Instruments are the indexes of the instrument list: 0..127 the General MIDI programs, 128..174
// the General MIDI percussion sounds, whose key is the instrument number - 93 (35..81).
inline constexpr int InstrumentCount = 175;
inline constexpr int FirstPercussionInstrument = 128;
inline constexpr int PercussionChannel = 9;

constexpr bool IsInstrument(int instrument) {
    return instrument >= 0 && instrument < InstrumentCount;
}
constexpr bool IsPercussion(int instrument) {
    return instrument >= FirstPercussionInstrument;
}
constexpr int PercussionKey(int instrument) {
    return instrument - 93;
}

} // namespace tolvane
