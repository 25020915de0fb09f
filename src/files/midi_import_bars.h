#pragma once

#include "files/midi_import_survey.h"

#include <cstdint>
#include <vector>

namespace tolvane {

// Bars on the file's timeline, counted from 1 by its time signatures (4/4 until the first). A time
// signature starts a new bar at its tick, also in the middle of one; of several at one tick the
// last holds. Time signatures of no length or with a denominator beyond 1/64 are ignored.
class BarMap {
public:
    BarMap(const std::vector<TimedValue>& timeSignatures, int division);

    // The first tick of `bar` (1 or more), to the nearest tick.
    std::uint64_t StartOf(int bar) const;

    // The bar that `tick` lies in.
    int BarAt(std::uint64_t tick) const;

private:
    // Bars of one length from `Tick` on, the first of them numbered `FirstBar`. Lengths are in
    // 64ths of a tick, which holds every bar of a denominator up to 64 exactly.
    struct Segment {
        std::uint64_t Tick = 0;
        std::uint64_t Length = 0;
        std::int64_t FirstBar = 1;
    };
    std::vector<Segment> segments_;
};

} // namespace tolvane
