#pragma once

#include "song/cell.h"

#include <array>
#include <bitset>
#include <cstdint>

namespace tolvane {

// A note's strike velocity, 1..127; every note had 127 before notes had velocities of their own.
inline constexpr int MinVelocity = 1;
inline constexpr int MaxVelocity = 127;
inline constexpr int DefaultVelocity = 127;

// The General MIDI defaults of a channel's volume (controller 7) and pan (controller 10, 64 the
// centre, 0 hard left, 127 hard right).
inline constexpr int DefaultVolume = 100;
inline constexpr int CentrePan = 64;
inline constexpr int MaxControllerValue = 127;
inline constexpr int VolumeController = 7;
inline constexpr int PanController = 10;

constexpr bool IsVelocity(int velocity) {
    return velocity >= MinVelocity && velocity <= MaxVelocity;
}
constexpr bool IsControllerValue(int value) {
    return value >= 0 && value <= MaxControllerValue;
}

// How a track sounds in the mix. Mute leaves the track out of what sounds; while any track is
// soloed, every track that is not soloed is left out too.
struct TrackMix {
    std::uint8_t Volume = DefaultVolume;
    std::uint8_t Pan = CentrePan;
    bool Mute = false;
    bool Solo = false;

    bool operator==(const TrackMix&) const = default;
};

using SongMix = std::array<TrackMix, TrackCount>;

// The tracks that play leaves out: those in `hidden`, the muted ones, and while any track is
// soloed those that are not.
std::bitset<TrackCount> SilencedTracks(const SongMix& mix, const std::bitset<TrackCount>& hidden);

// The velocity a percussion note of a track at `volume` strikes with. Percussion sounds of every
// track share one channel, so a track's volume cannot be its channel's: it scales the velocity
// instead, by volume / 100, which a General MIDI synthesizer hears as that controller 7 (both
// attenuate by 40 log10(value / 127) dB). Held to 1..127.
int PercussionVelocity(int velocity, int volume);

} // namespace tolvane
