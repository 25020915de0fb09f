/*
 * Runs a Transport until it reports Finished, which the Transport calls from its own thread after
 * the last note-offs. The callback sets a flag under a mutex and notifies, while the caller waits
 * in short slices so it can notice a stop request.
 */
#include "playback/play_song_to_end.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tolvane {

namespace {
// How often the waiting caller looks at the stop request; a signal handler cannot wake it.
constexpr auto StopPollInterval = std::chrono::milliseconds(10);
} // namespace

int PlaySongToEnd(const Song& song, ShortMessageSink& sink, std::atomic<bool>& stopRequested,
                  std::optional<LoopRange> loop, ClickOptions clicks) {
    SteadyPlayClock clock;
    return PlaySongToEnd(song, sink, stopRequested, clock, loop, clicks);
}

int PlaySongToEnd(const Song& song, ShortMessageSink& sink, std::atomic<bool>& stopRequested,
                  PlayClock& clock, std::optional<LoopRange> loop, ClickOptions clicks) {
    std::mutex mutex;
    std::condition_variable finishedChanged;
    bool finished = false;

    TransportCallbacks callbacks;
    callbacks.Finished = [&](const DrumStates&) {
        std::lock_guard lock(mutex);
        finished = true;
        finishedChanged.notify_all();
    };
    Transport transport(sink, clock, std::move(callbacks));
    transport.SetTempo(song.Tempo);
    transport.SetLoop(loop);
    transport.SetClicks(clicks);
    // Play starts at the loop's first step, or at step 0, with an empty hidden set so every track
    // plays.
    transport.Play(song, TrackSet{}, loop ? loop->From : 0, DrumStates{});

    std::unique_lock lock(mutex);
    bool stopSent = false;
    while (!finished) {
        // stopSent makes Stop go out once; later slices only wait for Finished.
        if (!stopSent && stopRequested.load()) {
            transport.Stop();
            stopSent = true;
        }
        finishedChanged.wait_for(lock, StopPollInterval);
    }
    return 0;
}

} // namespace tolvane
