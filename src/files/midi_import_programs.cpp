/*
 * Gathers, per MIDI channel, the program changes that can set the instrument of a note on the
 * board, then answers which program a note starts with. The constructor passes each program change
 * of every chunk to Take, then sorts each channel's list by tick and chunk, which is the order
 * ProgramAt's binary search needs. Take keeps the latest change before the board's first step
 * apart in before_. It stores the rest, up to the last grid step, with ticks counted from start_.
 */
#include "files/midi_import_programs.h"

#include <algorithm>

namespace tolvane {

ProgramTimeline::ProgramTimeline(const MidiFile& file, const BoardFrame& frame)
    : start_(frame.StartTick) {
    for (std::size_t c = 0; c < file.Tracks.size(); ++c) {
        MidiTrackReader reader(file, c);
        MidiEvent event;
        while (reader.Next(event)) {
            if ((event.Status & 0xF0) == 0xC0) {
                Take(frame, c, event.Tick, event.Status & 0x0F, event.Data1);
            }
        }
    }
    // Take merges one chunk's changes at one tick, so each tick and chunk pair is unique and the
    // unstable sort has only one result.
    for (std::vector<Change>& changes : changes_) {
        std::sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) {
            return a.Tick != b.Tick ? a.Tick < b.Tick : a.Chunk < b.Chunk;
        });
    }
}

void ProgramTimeline::Take(const BoardFrame& frame, std::size_t chunk, std::uint64_t tick,
                           int channel, int program) {
    const std::int64_t step = frame.StepAt(tick);
    if (step > LastGridStep) {
        return; // after every note on the board
    }
    if (step < 0) {
        Before& before = before_[static_cast<std::size_t>(channel)];
        // A chunk's events come in order, so the same tick and chunk means a later change, which
        // wins.
        if (before.Program < 0 || tick > before.Tick ||
            (tick == before.Tick && chunk >= before.Chunk)) {
            before = {tick, chunk, program};
        }
        return;
    }
    std::vector<Change>& changes = changes_[static_cast<std::size_t>(channel)];
    const auto relative = static_cast<std::int32_t>(static_cast<std::int64_t>(tick) -
                                                    static_cast<std::int64_t>(start_));
    if (!changes.empty() && changes.back().Chunk == chunk && changes.back().Tick == relative) {
        changes.back().Program = static_cast<std::uint8_t>(program);
        return;
    }
    changes.push_back(
        {relative, static_cast<std::uint16_t>(chunk), static_cast<std::uint8_t>(program)});
}

int ProgramTimeline::ProgramAt(int channel, std::size_t chunk, std::uint64_t tick, int own) const {
    const std::vector<Change>& changes = changes_[static_cast<std::size_t>(channel)];
    const auto relative = static_cast<std::int32_t>(static_cast<std::int64_t>(tick) -
                                                    static_cast<std::int64_t>(start_));
    const auto [low, high] =
        std::equal_range(changes.begin(), changes.end(), Change{relative, 0, 0},
                         [](const Change& a, const Change& b) { return a.Tick < b.Tick; });
    // At the note's tick: a later chunk's change comes after every change of the note's own chunk.
    if (high != low && (high - 1)->Chunk > chunk) {
        return (high - 1)->Program;
    }
    if (own >= 0) {
        return own;
    }
    // Otherwise an earlier chunk's change at the same tick applies. Changes of the note's own
    // chunk there are skipped, since `own` speaks for those that come before the note.
    for (auto it = high; it != low; --it) {
        if ((it - 1)->Chunk < chunk) {
            return (it - 1)->Program;
        }
    }
    if (low != changes.begin()) {
        return (low - 1)->Program;
    }
    const Before& before = before_[static_cast<std::size_t>(channel)];
    return std::max(before.Program, 0);
}

} // namespace tolvane
