/*
 * Maps bars to ticks and back with a list of segments, each a run of equal bars starting at some
 * tick. The constructor starts with 4/4 at tick 0 and adds a segment at each time signature that
 * changes the bar length or falls mid-bar. StartOf and BarAt then binary-search the segments by
 * bar number or by tick.
 */
#include "files/midi_import_bars.h"

#include <algorithm>
#include <climits>

namespace tolvane {
namespace {

constexpr std::uint64_t Fraction = 64; // parts of a tick a bar's length is counted in
constexpr int MaxDenominatorPower = 6; // 1/64

// A bar of `numerator` notes of 1/2^power in 64ths of a tick: numerator x 4 / 2^power quarters.
std::uint64_t BarLength(int numerator, int power, int division) {
    // Shifting by `power` divides exactly: with division 12, 7/16 gives 7*12*4*64 >> 4 = 1344,
    // which is 21 ticks.
    return static_cast<std::uint64_t>(numerator) * static_cast<std::uint64_t>(division) * 4 *
               Fraction >>
           power;
}

} // namespace

BarMap::BarMap(const std::vector<TimedValue>& timeSignatures, int division) {
    segments_.push_back({0, BarLength(4, 2, division), 1});
    for (const TimedValue& signature : timeSignatures) {
        if (signature.Numerator == 0 || signature.DenominatorPower > MaxDenominatorPower) {
            continue;
        }
        const std::uint64_t length =
            BarLength(signature.Numerator, signature.DenominatorPower, division);
        Segment& last = segments_.back();
        if (signature.Tick == last.Tick) {
            last.Length = length;
            continue;
        }
        const std::uint64_t span = (signature.Tick - last.Tick) * Fraction;
        // A part bar rounds up: 4/4 at division 4 is 1024 long, so 2/4 at tick 8 gives span 512,
        // one bar, and bar 2 starts at tick 8.
        const std::uint64_t bars = (span + last.Length - 1) / last.Length; // a part bar counts
        // A signature that neither changes the length nor falls mid-bar adds no segment, because
        // the bars continue unchanged.
        if (length == last.Length && span % last.Length == 0) {
            continue; // the same bars go on
        }
        segments_.push_back(
            {signature.Tick, length, last.FirstBar + static_cast<std::int64_t>(bars)});
    }
}

std::uint64_t BarMap::StartOf(int bar) const {
    auto it = std::upper_bound(segments_.begin(), segments_.end(), bar,
                               [](int b, const Segment& s) { return b < s.FirstBar; });
    // The first segment's FirstBar is 1, so `it - 1` is valid for any bar of 1 or more.
    const Segment& segment = *(it - 1);
    const auto bars = static_cast<std::uint64_t>(bar - segment.FirstBar);
    return segment.Tick + (bars * segment.Length + Fraction / 2) / Fraction;
}

int BarMap::BarAt(std::uint64_t tick) const {
    auto it = std::upper_bound(segments_.begin(), segments_.end(), tick,
                               [](std::uint64_t t, const Segment& s) { return t < s.Tick; });
    const Segment& segment = *(it - 1);
    // This floors, so a tick inside a part bar belongs to that bar.
    const std::uint64_t bars = (tick - segment.Tick) * Fraction / segment.Length;
    return static_cast<int>(
        std::min<std::int64_t>(segment.FirstBar + static_cast<std::int64_t>(bars), INT_MAX));
}

} // namespace tolvane
