// The cost of handing a changed song to the play thread during play: copying a whole song into a
// snapshot on the window's thread, the hand-over itself (publish and take), and the play thread's
// work in its wait when it takes a new song with every track sounding a note the change ended.

#include "midi/channel_sender.h"
#include "playback/hand_over.h"
#include "playback/step_sequencer.h"
#include "test_support/densest_song.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace tolvane {
namespace {

class NullSink : public ShortMessageSink {
public:
    void SendShortMessage(ShortMessage message) override { benchmark::DoNotOptimize(message); }
};

void SnapshotCopy(benchmark::State& state) {
    const Song song = DensestSong();
    for (auto _ : state) {
        auto snapshot = std::make_shared<const Song>(song);
        benchmark::DoNotOptimize(snapshot.get());
    }
    state.counters["bytes"] = static_cast<double>(sizeof(Song));
}
BENCHMARK(SnapshotCopy);

// What the window's thread does per change (copy and publish) and the play thread's take.
void CopyPublishAndTake(benchmark::State& state) {
    const Song song = DensestSong();
    struct Change {
        std::shared_ptr<const Song> Notes;
        TrackSet Hidden;
    };
    HandOver<Change> handOver;
    for (auto _ : state) {
        handOver.Publish({std::make_shared<const Song>(song), TrackSet{}});
        auto taken = handOver.Take();
        benchmark::DoNotOptimize(taken->Notes.get());
    }
}
BENCHMARK(CopyPublishAndTake);

// The play thread's part in its wait: every track's sounding note is gone from the new song, so
// each ends at once, and SongEnd is found afresh.
void SequencerTakesNewSong(benchmark::State& state) {
    const Song before = DensestSong();
    Song after = before;
    after.ClearGrid();
    NullSink sink;
    ChannelSender sender(sink);
    TrackSet hidden;
    StepSequencer sequencer(before, hidden, sender);
    for (auto _ : state) {
        state.PauseTiming();
        sequencer.SetSong(before, hidden);
        sequencer.Start(500);
        sequencer.SendStep();
        state.ResumeTiming();
        sequencer.SetSong(after, hidden);
    }
}
BENCHMARK(SequencerTakesNewSong);

} // namespace
} // namespace tolvane

BENCHMARK_MAIN();
