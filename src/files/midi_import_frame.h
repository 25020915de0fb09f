#pragma once

// The pieces the steps of the MIDI import share: where the board lies on the file's timeline, and
// a note on its way to the board.

#include "song/cell.h"
#include "song/track_mix.h"

#include <cstdint>

namespace tolvane {

inline constexpr int MidiChannelCount = 16;
inline constexpr int MidiKeyCount = 128;
inline constexpr int FirstPercussionKey = 35;
inline constexpr int LastPercussionKey = 81;
inline constexpr int PercussionKeyToInstrument = 93;
static_assert(FirstPercussionKey + PercussionKeyToInstrument == FirstPercussionInstrument &&
              PercussionKey(FirstPercussionInstrument) == FirstPercussionKey &&
              LastPercussionKey + PercussionKeyToInstrument == InstrumentCount - 1);

// Where the board lies on the file's timeline. Time is musical: a sixteenth step is a quarter of
// the division, and step 0 is the first tick of the bar imported from.
struct BoardFrame {
    int Division = 1;
    std::uint64_t StartTick = 0;

    // The nearest step to `tick`, exactly halfway the later one; negative before the start.
    std::int64_t StepAt(std::uint64_t tick) const {
        const std::int64_t d = Division;
        const std::int64_t scaled = 8 * Relative(tick) + d;
        const std::int64_t twice = 2 * d;
        return scaled >= 0 ? scaled / twice : -((twice - 1 - scaled) / twice);
    }

    // Whether `tick` falls on a step exactly.
    bool OnTheGrid(std::uint64_t tick) const { return 4 * Relative(tick) % Division == 0; }

private:
    std::int64_t Relative(std::uint64_t tick) const {
        return static_cast<std::int64_t>(tick) - static_cast<std::int64_t>(StartTick);
    }
};

enum NoteFlag : std::uint8_t {
    MovedFlag = 1,   // started or ended between two steps, or made one step long
    CutFlag = 2,     // ran past step 1000
    UnendedFlag = 4, // held to the end of its track chunk
};

// A note that may go on the board: steps First..End - 1, the row of its key, its instrument, its
// part and its place among the file's notes (time order within a part).
struct BoardNote {
    std::uint32_t Index = 0;
    std::uint16_t Part = 0;
    std::int16_t First = 0;
    std::int16_t End = 0;
    std::uint8_t Key = 0;
    std::uint8_t Instrument = 0;
    std::uint8_t Flags = 0;
    std::uint8_t Velocity = MaxVelocity;
};

} // namespace tolvane
