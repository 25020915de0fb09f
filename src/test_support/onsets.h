#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace tolvane {

// The frames where the notes of a click track begin, in interleaved stereo audio whose clicks
// are all the same sound.
//
// The first click is taken where its left channel first reaches a tenth of the loudest sample.
// Every later click still rings when the next one starts, so a level alone would place each one a
// few samples off; instead each is found where the first click's opening fits it best (the
// greatest cross-correlation within a block either side of where it reaches the level). The
// clicks are at least `minGap` frames apart.
inline std::vector<std::size_t> FindOnsets(const std::vector<float>& samples, std::size_t minGap) {
    const std::size_t frames = samples.size() / 2;
    const auto left = [&](std::size_t frame) { return samples[2 * frame]; };
    float peak = 0.0f;
    for (std::size_t frame = 0; frame < frames; ++frame) {
        peak = std::max(peak, std::abs(left(frame)));
    }
    std::vector<std::size_t> rough;
    for (std::size_t frame = 0; frame < frames && peak > 0.0f; ++frame) {
        if (std::abs(left(frame)) >= peak / 10.0f &&
            (rough.empty() || frame - rough.back() >= minGap)) {
            rough.push_back(frame);
        }
    }
    if (rough.empty()) {
        return rough;
    }

    constexpr std::size_t Lead = 32;    // frames of the pattern before the level is reached
    constexpr std::size_t Length = 512; // frames of the pattern
    constexpr std::size_t Reach = 64;   // how far from the rough onset a click is looked for
    const std::size_t first = rough.front();
    if (first < Lead || first + Length > frames) {
        return rough;
    }
    std::vector<double> pattern(Length);
    for (std::size_t j = 0; j < Length; ++j) {
        pattern[j] = left(first - Lead + j);
    }
    std::vector<std::size_t> onsets{first};
    for (std::size_t i = 1; i < rough.size(); ++i) {
        if (rough[i] < Lead) {
            onsets.push_back(rough[i]);
            continue;
        }
        const std::size_t from = rough[i] - std::min(rough[i], Lead + Reach);
        const std::size_t to = std::min(rough[i] - Lead + Reach, frames - Length);
        std::size_t best = rough[i] - Lead;
        double bestFit = -1e300;
        for (std::size_t start = from; start <= to; ++start) {
            double fit = 0.0;
            for (std::size_t j = 0; j < Length; ++j) {
                fit += pattern[j] * left(start + j);
            }
            if (fit > bestFit) {
                bestFit = fit;
                best = start;
            }
        }
        onsets.push_back(best + Lead);
    }
    return onsets;
}

} // namespace tolvane
