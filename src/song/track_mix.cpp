/*
 * Decides which tracks are silent during play, and scales percussion velocities by their track's
 * volume.
 */
#include "song/track_mix.h"

#include <algorithm>

namespace tolvane {

std::bitset<TrackCount> SilencedTracks(const SongMix& mix, const std::bitset<TrackCount>& hidden) {
    const bool anySolo =
        std::any_of(mix.begin(), mix.end(), [](const TrackMix& track) { return track.Solo; });
    // Starting from `hidden` keeps a hidden track silent even when it is soloed.
    std::bitset<TrackCount> silenced = hidden;
    for (int t = 0; t < TrackCount; ++t) {
        if (mix[t].Mute || (anySolo && !mix[t].Solo)) {
            silenced.set(static_cast<std::size_t>(t));
        }
    }
    return silenced;
}

// For example, velocity 127 at volume 50 gives (6350 + 50) / 100 = 64. Volume 0 rounds to 0 and is
// then held up to 1.
int PercussionVelocity(int velocity, int volume) {
    // Rounded to the nearest, halves up.
    const int scaled = (velocity * volume + DefaultVolume / 2) / DefaultVolume;
    return std::clamp(scaled, MinVelocity, MaxVelocity);
}

} // namespace tolvane
