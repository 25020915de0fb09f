// The render's timing and its messages, with a synthesizer that records instead of sounding: every
// message of live play, in live play's order, on the block boundary nearest its live time.

#include "audio/song_render.h"

#include "playback/tempo.h"
#include "playback/transport.h"
#include "test_support/fake_play_clock.h"
#include "test_support/note_fixtures.h"
#include "test_support/timed_recorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>

namespace tolvane {
namespace {

using testing_notes::PutNote;

constexpr int Block = OfflineSynth::BlockFrames;

struct Sent {
    std::int64_t Frame;
    ShortMessage Message;
};

// Records each message with the frame it sounds from. Its output is `Level(frame)` on both
// channels, silence unless a test says otherwise.
class RecordingSynth : public BlockSynth {
public:
    std::vector<Sent> sent;
    std::function<float(std::int64_t frame)> Level = [](std::int64_t) { return 0.0F; };
    int voices = 0;
    std::int64_t frame = 0;

    void SendShortMessage(ShortMessage message) override { sent.push_back({frame, message}); }
    void Render(float* out, int frames) override {
        EXPECT_EQ(frames % Block, 0);
        for (int i = 0; i < frames; ++i) {
            out[2 * i] = out[2 * i + 1] = Level(frame + i);
        }
        frame += frames;
    }
    int ActiveVoices() const override { return voices; }
};

struct Rendered {
    SongRender::Result result;
    std::vector<float> samples;
};

Rendered RenderWith(const Song& song, const TrackSet& hidden, BlockSynth& synth, int rate,
                    const std::atomic<bool>* stop = nullptr,
                    const SongRender::FrameSink& extraSink = {}) {
    Rendered rendered;
    SongRender render(song, hidden, synth, rate);
    rendered.result = render.Run(
        [&](const float* samples, int frames) {
            rendered.samples.insert(rendered.samples.end(), samples, samples + 2 * frames);
            return !extraSink || extraSink(samples, frames);
        },
        stop, {});
    return rendered;
}

struct Timed {
    std::chrono::nanoseconds Time;
    ShortMessage Message;
};

// Live play of the whole song in virtual time: each message with its time since Play.
std::vector<Timed> PlayLive(const Song& song, const TrackSet& hidden) {
    FakePlayClock clock;
    std::vector<Timed> sent;
    class Sink : public ShortMessageSink {
    public:
        Sink(FakePlayClock& clock, std::vector<Timed>& sent) : clock_(clock), sent_(sent) {}
        void SendShortMessage(ShortMessage message) override {
            sent_.push_back({clock_.Now() - PlayClock::TimePoint{}, message});
        }

    private:
        FakePlayClock& clock_;
        std::vector<Timed>& sent_;
    } sink(clock, sent);
    std::mutex mutex;
    std::condition_variable changed;
    bool finished = false;
    TransportCallbacks callbacks;
    callbacks.Finished = [&](const DrumStates&) {
        std::lock_guard lock(mutex);
        finished = true;
        changed.notify_all();
    };
    Transport transport(sink, clock, std::move(callbacks));
    transport.SetTempo(song.Tempo);
    EXPECT_TRUE(transport.Play(song, hidden, 0, DrumStates{}));
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return finished; });
    return sent;
}

// Programs, a percussion sound, a switch between them on one track, notes held over several
// steps, a note running into the end, and a track that is hidden in some cases.
Song VariedSong(int tempo) {
    Song song;
    song.Tempo = static_cast<std::int16_t>(tempo);
    PutNote(song, 0, 60, 0, 1, 0);
    PutNote(song, 0, 62, 3, 3, 40);
    PutNote(song, 0, 64, 4, 7, 128 + 40);
    PutNote(song, 0, 66, 9, 9, 0);
    PutNote(song, 1, 70, 2, 5, 33);
    PutNote(song, 2, 50, 1, 1, 128);
    PutNote(song, 2, 50, 6, 6, 129);
    PutNote(song, 5, 80, 5, 12, 73);
    PutNote(song, 7, 90, 11, 12, 127);
    return song;
}

TEST(SongRenderTest, EveryStepLiesOnTheBlockBoundaryNearestItsDueTime) {
    for (const int rate : {44100, 48000}) {
        for (int tempo = MinTempo; tempo <= MaxTempo; ++tempo) {
            for (int step = 0; step <= StepCount; ++step) {
                const double due = static_cast<double>(step) * 15.0 * rate / tempo;
                const std::int64_t frame = SongRender::StepFrame(step, tempo, rate);
                ASSERT_EQ(frame % Block, 0);
                ASSERT_LE(std::abs(static_cast<double>(frame) - due), Block / 2.0)
                    << "step " << step << " at " << tempo << " beats per minute, " << rate << " Hz";
            }
        }
    }
    EXPECT_EQ(SongRender::StepFrame(1, 120, 44100), 5504); // 5512.5 samples: 86.1 blocks
    EXPECT_EQ(SongRender::StepFrame(3, 300, 44100), 6592); // 6615 samples: 103.4 blocks
    EXPECT_EQ(SongRender::StepFrame(1, 100, 48000), 7232); // 7200 samples: 112.5 blocks, up
    EXPECT_EQ(SongRender::StepFrame(7, 97, 48000), 51968); // 51958.8 samples: 811.86 blocks
}

// A song of 200 single notes: each sounds on the block boundary nearest its exact time, step
// x 15000 / tempo ms, and the first to the last span 199 steps to within a block.
TEST(SongRenderTest, TwoHundredStepsSpanTheirExactLengthToWithinABlock) {
    constexpr int Steps = 200;
    for (const int tempo : {100, 97, 137}) {
        Song song;
        song.Tempo = static_cast<std::int16_t>(tempo);
        for (int s = 0; s < Steps; ++s) {
            PutNote(song, 0, 60 + s % 2, s, s, 0);
        }
        for (const int rate : {44100, 48000}) {
            SCOPED_TRACE("tempo " + std::to_string(tempo) + ", " + std::to_string(rate) + " Hz");
            RecordingSynth synth;
            RenderWith(song, {}, synth, rate);
            std::vector<std::int64_t> noteOns;
            for (const Sent& sent : synth.sent) {
                if ((StatusOf(sent.Message) & 0xF0) == 0x90) {
                    noteOns.push_back(sent.Frame);
                }
            }
            ASSERT_EQ(noteOns.size(), static_cast<std::size_t>(Steps));
            const double stepFrames = 15.0 * rate / tempo;
            for (int s = 0; s < Steps; ++s) {
                ASSERT_LE(std::abs(static_cast<double>(noteOns[s]) - s * stepFrames), Block / 2.0)
                    << "step " << s;
            }
            const auto span = static_cast<double>(noteOns.back() - noteOns.front());
            EXPECT_LE(std::abs(span - (Steps - 1) * stepFrames), Block)
                << "heard at " << (Steps - 1) * 15.0 * rate / span << " beats per minute";
        }
    }
}

TEST(SongRenderTest, SendsTheMessagesOfLivePlayAtTheirLiveTimes) {
    struct Case {
        int tempo;
        int rate;
        TrackSet hidden;
        int swing = DefaultSwing;
    };
    const Case cases[] = {
        {120, 44100, {}},
        {300, 48000, {}},
        {97, 44100, TrackSet{}.set(1).set(7)},
        {20, 48000, TrackSet{}.set(0)},
        {120, 44100, {}, 66},
        {97, 48000, TrackSet{}.set(7), 75},
    };
    for (const Case& c : cases) {
        Song song = VariedSong(c.tempo);
        song.Swing = c.swing;
        const std::vector<Timed> live = PlayLive(song, c.hidden);
        RecordingSynth synth;
        const Rendered rendered = RenderWith(song, c.hidden, synth, c.rate);
        SCOPED_TRACE("tempo " + std::to_string(c.tempo) + ", " + std::to_string(c.rate) +
                     " Hz, swing " + std::to_string(c.swing));

        ASSERT_EQ(synth.sent.size(), live.size());
        // Live play sends step s one step after Play, and the render sends it s steps after its
        // start: the render counts from one step later.
        for (std::size_t i = 0; i < live.size(); ++i) {
            EXPECT_EQ(ShortMessageHex(synth.sent[i].Message), ShortMessageHex(live[i].Message))
                << "message " << i;
            const double seconds =
                std::chrono::duration<double>(live[i].Time - StepLength(c.tempo)).count();
            EXPECT_LE(std::abs(static_cast<double>(synth.sent[i].Frame) - seconds * c.rate),
                      Block / 2.0)
                << "message " << i << " at " << seconds << " s live";
            EXPECT_EQ(synth.sent[i].Frame % Block, 0) << "message " << i;
        }
        SongRender render(song, c.hidden, synth, c.rate);
        EXPECT_EQ(synth.sent.back().Frame, render.EndOfPlayFrame());
        EXPECT_EQ(rendered.result.Frames, render.EndOfPlayFrame()) << "a silent synthesizer";
        EXPECT_EQ(rendered.samples.size(), 2 * static_cast<std::size_t>(rendered.result.Frames));
        EXPECT_FALSE(rendered.result.Stopped);
    }
}

// After the final note-offs the audio goes on while it is audible: to the end of the last block
// at or above -90 dBFS once the voices have ended, and for 5 seconds at most.
TEST(SongRenderTest, TheTailEndsWithTheLastAudibleBlockOrAfterFiveSeconds) {
    Song song;
    song.Tempo = 300;
    PutNote(song, 0, 60, 0, 3, 0);
    constexpr int Rate = 48000;
    RecordingSynth probe;
    const std::int64_t end = SongRender(song, {}, probe, Rate).EndOfPlayFrame();
    const float loud = 0.5F;
    const float quiet = SongRender::SilenceLevel / 2;
    struct Case {
        const char* name;
        std::function<float(std::int64_t)> level;
        int voices;
        std::int64_t frames;
    };
    const Case cases[] = {
        {"silent at once", [&](std::int64_t) { return quiet; }, 0, end},
        {"a release of 1000 frames and a faint echo",
         [&](std::int64_t f) {
             if (f < end + 1000) {
                 return loud;
             }
             return f == end + 3000 ? SongRender::SilenceLevel : quiet;
         },
         0, end + 3008},
        {"sounding for ever", [&](std::int64_t) { return loud; }, 0, end + 5 * Rate},
        {"voices that go on quietly", [&](std::int64_t) { return quiet; }, 3, end},
    };
    for (const Case& c : cases) {
        RecordingSynth synth;
        synth.Level = c.level;
        synth.voices = c.voices;
        const Rendered rendered = RenderWith(song, {}, synth, Rate);
        EXPECT_EQ(rendered.result.Frames, c.frames) << c.name;
        EXPECT_EQ(rendered.samples.size(), 2 * static_cast<std::size_t>(c.frames)) << c.name;
        if (c.voices > 0) {
            EXPECT_EQ(synth.frame, end + 5 * Rate) << c.name << ": rendered while voices sound";
        }
    }
}

TEST(SongRenderTest, AStopFlagOrARefusingSinkEndsTheRender) {
    Song song;
    song.Tempo = 20;
    PutNote(song, 0, 60, 0, 200, 0);
    {
        RecordingSynth synth;
        std::atomic<bool> stop{false};
        int calls = 0;
        const Rendered rendered = RenderWith(song, {}, synth, 44100, &stop, [&](const float*, int) {
            stop = ++calls == 3;
            return true;
        });
        EXPECT_TRUE(rendered.result.Stopped);
        EXPECT_EQ(calls, 3);
    }
    {
        RecordingSynth synth;
        int calls = 0;
        const Rendered rendered = RenderWith(song, {}, synth, 44100, nullptr,
                                             [&](const float*, int) { return ++calls < 2; });
        EXPECT_TRUE(rendered.result.Stopped);
        EXPECT_EQ(calls, 2);
    }
}

} // namespace
} // namespace tolvane
