// A change of a track's volume during play, heard in the built-in synthesizer's output rendered
// into memory, all in the virtual time of a FakePlayClock.
#include "midi/synth_port.h"
#include "playback/tempo.h"
#include "playback/transport.h"

#include "test_support/fake_play_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <vector>

namespace tolvane {
namespace {

constexpr int Organ = 19;         // holds its level while the note lasts
constexpr int Period = 1024;      // frames the audio device asks for at a time
constexpr int Window = 441;       // frames a level is measured over (10 ms)
constexpr int SynthBlock = 64;    // FluidSynth applies what it is sent at its blocks' starts
constexpr int ChangeAtMs = 1060;  // during step 8, after the organ's attack
constexpr int QuieterVolume = 30; // from 100: about -21 dB

bool HasSoundFont() {
    const auto fonts = SynthSettings::DefaultSoundFonts();
    return std::any_of(fonts.begin(), fonts.end(),
                       [](const std::string& path) { return std::filesystem::exists(path); });
}

// The RMS of both channels of interleaved stereo `audio` over `frames` frames from `from`.
double Rms(const std::vector<float>& audio, std::size_t from, std::size_t frames) {
    double sum = 0;
    for (std::size_t i = 2 * from; i < 2 * (from + frames); ++i) {
        sum += static_cast<double>(audio[i]) * audio[i];
    }
    return std::sqrt(sum / static_cast<double>(2 * frames));
}

// Plays a held organ note on track 0 and turns the track's volume down at ChangeAtMs; returns the
// output.
std::vector<float> PlayAndTurnDown(SynthPort& synth, FakePlayClock& clock) {
    std::vector<float> audio;
    const auto render = [&] {
        const std::vector<float> piece = synth.Render(Period);
        audio.insert(audio.end(), piece.begin(), piece.end());
    };
    const double rate = synth.SampleRate();
    for (int k = 0; k * Period < 2.2 * rate; ++k) {
        clock.At(std::chrono::nanoseconds(static_cast<long long>(k * Period * 1e9 / rate)), render);
    }
    Song song;
    for (int s = 0; s < 16; ++s) {
        song.NoteGrid[0][s] = s == 0 ? StartCell(60) : ContinuationCell(60);
        song.InstGrid[0][s] = Organ;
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
    Transport transport(synth, clock, callbacks);
    SongMix quieter{};
    quieter[0].Volume = QuieterVolume;
    clock.At(std::chrono::milliseconds(ChangeAtMs), [&] { transport.SetMix(quieter); });
    transport.Play(song, {}, 0, {});
    std::unique_lock lock(mutex);
    finishedChanged.wait(lock, [&] { return finished; });
    return audio;
}

// The level falls in the first block of the synthesizer at or after the change: within one
// block and the fixed latency of timed play, far inside one step (5512 frames at 120 BPM).
TEST(MixSynthTest, AVolumeChangeDuringPlayIsHeardWithinOneStep) {
    if (!HasSoundFont()) {
        GTEST_SKIP() << "no General MIDI soundfont installed";
    }
    FakePlayClock clock;
    SynthSettings settings;
    settings.SoundFonts = SynthSettings::DefaultSoundFonts();
    settings.RenderToMemory = true;
    settings.Clock = [&clock] { return clock.Now(); };
    SynthPort synth(settings);
    ASSERT_EQ(synth.Open(), 0) << synth.LastError();
    ASSERT_TRUE(synth.WaitUntilLoaded()) << synth.LastError();
    const std::vector<float> audio = PlayAndTurnDown(synth, clock);

    const double rate = synth.SampleRate();
    const auto changeFrame = static_cast<std::size_t>(ChangeAtMs * rate / 1000);
    ASSERT_GT(audio.size() / 2, changeFrame + 4 * static_cast<std::size_t>(rate / 8));
    const double before = Rms(audio, changeFrame - 4410, 4410);
    ASSERT_GT(before, 0.001) << "the organ sounds";
    std::size_t fallsAt = 0;
    for (std::size_t f = changeFrame - 4410; f < changeFrame + 11025; f += SynthBlock) {
        if (Rms(audio, f, Window) < before / 2) {
            fallsAt = f;
            break;
        }
    }
    ASSERT_NE(fallsAt, 0u) << "the level never fell by 6 dB";
    const double after = Rms(audio, fallsAt + Window, 4410);
    const double stepFrames =
        std::chrono::duration<double>(StepLength(DefaultTempo)).count() * rate;
    const double heardAfter = static_cast<double>(fallsAt) - static_cast<double>(changeFrame);
    std::cout << "level fell " << 20 * std::log10(after / before) << " dB, heard " << heardAfter
              << " frames after the change (a step is " << stepFrames << " frames)\n";
    EXPECT_LT(20 * std::log10(after / before), -12.0);
    EXPECT_GT(heardAfter, -static_cast<double>(Window));
    EXPECT_LT(heardAfter, stepFrames);
}

} // namespace
} // namespace tolvane
