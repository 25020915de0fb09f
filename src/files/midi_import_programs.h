#pragma once

#include "files/midi_import_frame.h"
#include "files/midi_reader.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tolvane {

// The program changes a note on the board may take its instrument from. A note takes its channel's
// program at its start (0 when none was set): the last program change before it on the file's
// timeline (tick, then chunk, then place in the chunk), where one at the same tick in another chunk
// counts as before it, and one at the same tick in its own chunk only when it comes first.
//
// Only the changes that can matter are kept: of those before the board's first step, the last of
// each channel; none after its last step; of several at one tick in one chunk, the last.
class ProgramTimeline {
public:
    ProgramTimeline(const MidiFile& file, const BoardFrame& frame);

    // The program of a note at `tick` in `chunk` on `channel`; `own` is the last program change of
    // the channel at that tick in the note's chunk before the note, if any (-1: none).
    int ProgramAt(int channel, std::size_t chunk, std::uint64_t tick, int own) const;

private:
    // A change on the board, its tick counted from the board's start.
    struct Change {
        std::int32_t Tick = 0;
        std::uint16_t Chunk = 0;
        std::uint8_t Program = 0;
    };
    // The last change before the board's first step.
    struct Before {
        std::uint64_t Tick = 0;
        std::size_t Chunk = 0;
        int Program = -1;
    };

    void Take(const BoardFrame& frame, std::size_t chunk, std::uint64_t tick, int channel,
              int program);

    std::array<std::vector<Change>, MidiChannelCount> changes_;
    std::array<Before, MidiChannelCount> before_;
    std::uint64_t start_ = 0;
};

} // namespace tolvane
