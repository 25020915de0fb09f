#include "midi/synth_port.h"
#include "playback/tempo.h"
#include "playback/transport.h"

#include "test_support/fake_play_clock.h"
#include "test_support/onsets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <vector>

namespace tolvane {
namespace {

using Ms = std::chrono::milliseconds;

constexpr int Claves = 75 + 93; // the instrument of percussion key 75
constexpr int Clicks = 12;
constexpr int Tempo = 300;             // 50 ms a step
constexpr int Period = 1024;           // frames the audio device asks for at a time (23.2 ms)
constexpr std::size_t ClickGap = 2000; // frames (45 ms): one click rings for longer

// Hands play's messages to the synthesizer without their due times, as they come.
class Untimed : public ShortMessageSink {
public:
    explicit Untimed(ShortMessageSink& sink) : sink_(sink) {}
    void SendShortMessage(ShortMessage message) override { sink_.SendShortMessage(message); }

private:
    ShortMessageSink& sink_;
};

// Plays a click on every second step through the built-in synthesizer rendering into memory, all
// in the virtual time of a FakePlayClock: the transport's waits, late wake-ups of up to 4 ms, and
// an audio device that asks for a period of audio as each period begins. Returns how far each
// click's onset lies from its step's place on the grid, in frames, less the least of them.
std::vector<double> PlayClicks(bool timed) {
    FakePlayClock clock;
    SynthSettings settings;
    settings.SoundFonts = SynthSettings::DefaultSoundFonts();
    settings.RenderToMemory = true;
    settings.Clock = [&clock] { return clock.Now(); };
    SynthPort synth(settings);
    EXPECT_EQ(synth.Open(), 0) << synth.LastError();
    EXPECT_TRUE(synth.WaitUntilLoaded()) << synth.LastError();
    const double rate = synth.SampleRate();

    std::vector<float> audio;
    const auto render = [&] {
        const std::vector<float> piece = synth.Render(Period);
        audio.insert(audio.end(), piece.begin(), piece.end());
    };
    const double stepSeconds = std::chrono::duration<double>(StepLength(Tempo)).count();
    const double seconds = (2 * Clicks + 2) * stepSeconds;
    for (int k = 0; k * Period < seconds * rate; ++k) {
        clock.At(std::chrono::nanoseconds(static_cast<long long>(k * Period * 1e9 / rate)), render);
    }
    clock.WakeLate({Ms(0), Ms(2), Ms(4), Ms(1), Ms(3), Ms(0), Ms(2), Ms(1), Ms(4), Ms(0), Ms(3)});

    Song song;
    for (int i = 0; i < Clicks; ++i) {
        song.NoteGrid[0][2 * i] = StartCell(60);
        song.InstGrid[0][2 * i] = Claves;
    }
    std::mutex mutex;
    std::condition_variable finishedChanged;
    bool finished = false;
    TransportCallbacks callbacks;
    callbacks.Finished = [&](const DrumStates&) {
        std::lock_guard lock(mutex);
        finished = true;
        finishedChanged.notify_all();
    };
    Untimed untimed(synth);
    Transport transport(timed ? static_cast<ShortMessageSink&>(synth) : untimed, clock, callbacks);
    transport.SetTempo(Tempo);
    transport.Play(song, {}, 0, {});
    {
        std::unique_lock lock(mutex);
        finishedChanged.wait(lock, [&] { return finished; });
    }
    render(); // the rest of the last click

    const std::vector<std::size_t> onsets = FindOnsets(audio, ClickGap);
    EXPECT_EQ(onsets.size(), static_cast<std::size_t>(Clicks));
    std::vector<double> offsets;
    for (std::size_t i = 0; i < onsets.size(); ++i) {
        const double due = static_cast<double>(2 * i + 1) * stepSeconds;
        offsets.push_back(static_cast<double>(onsets[i]) - due * rate);
    }
    const double least = *std::min_element(offsets.begin(), offsets.end());
    for (double& offset : offsets) {
        offset -= least;
    }
    return offsets;
}

bool HasSoundFont() {
    const auto fonts = SynthSettings::DefaultSoundFonts();
    return std::any_of(fonts.begin(), fonts.end(),
                       [](const std::string& path) { return std::filesystem::exists(path); });
}

// Sent timed, the clicks sound within half a block (64 frames at most between the earliest and
// the latest against the grid); sent as they come they start where the device's periods do.
TEST(SynthPlayTest, ClicksThroughTheTimedPathKeepToTheGridToHalfABlock) {
    if (!HasSoundFont()) {
        GTEST_SKIP() << "no General MIDI soundfont installed";
    }
    const std::vector<double> timed = PlayClicks(true);
    EXPECT_LE(*std::max_element(timed.begin(), timed.end()), 64.0);
    const std::vector<double> untimed = PlayClicks(false);
    EXPECT_GT(*std::max_element(untimed.begin(), untimed.end()), 128.0);
}

} // namespace
} // namespace tolvane
