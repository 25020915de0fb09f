#include "midi/synth_port.h"

#include "test_support/onsets.h"
#include "test_support/scoped_environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <thread>
#include <unistd.h>

namespace tolvane {
namespace {

using TimePoint = std::chrono::steady_clock::time_point;
using std::chrono::milliseconds;

bool HasSoundFont() {
    const auto fonts = SynthSettings::DefaultSoundFonts();
    return std::any_of(fonts.begin(), fonts.end(),
                       [](const std::string& path) { return std::filesystem::exists(path); });
}

TimePoint At(double seconds) {
    return TimePoint{} + std::chrono::duration_cast<std::chrono::nanoseconds>(
                             std::chrono::duration<double>(seconds));
}

constexpr ShortMessage Click = NoteOnMessage(9, 75, 127);
constexpr int Period = 256;        // frames an audio device asks for at a time
constexpr float TailLevel = 3e-5f; // -90 dBFS

// The built-in synthesizer rendered in virtual time, `Period` frames when they fall due, with a
// script of sends at given times.
class VirtualDevice {
public:
    explicit VirtualDevice(milliseconds sleepAfter) : synth_(Settings(now_, sleepAfter)) {
        EXPECT_EQ(synth_.Open(), 0) << synth_.LastError();
        EXPECT_TRUE(synth_.WaitUntilLoaded()) << synth_.LastError();
    }

    // Renders up to `seconds`.
    void RunTo(double seconds) {
        const double rate = synth_.SampleRate();
        while (static_cast<double>(frames_) < seconds * rate) {
            *now_ = At(static_cast<double>(frames_) / rate);
            const std::vector<float> piece = synth_.Render(Period);
            out_.insert(out_.end(), piece.begin(), piece.end());
            frames_ += Period;
            if (synth_.Asleep() && !asleep_) {
                sleeps_.push_back(static_cast<double>(frames_) / rate);
            }
            asleep_ = synth_.Asleep();
        }
    }

    SynthPort& Synth() { return synth_; }
    const std::vector<float>& Out() const { return out_; }
    // When it fell asleep, each time.
    const std::vector<double>& Sleeps() const { return sleeps_; }

private:
    static SynthSettings Settings(const std::shared_ptr<TimePoint>& now, milliseconds sleepAfter) {
        SynthSettings settings;
        settings.SoundFonts = SynthSettings::DefaultSoundFonts();
        settings.RenderToMemory = true;
        settings.Clock = [now] { return *now; };
        settings.SleepAfter = sleepAfter;
        return settings;
    }

    std::shared_ptr<TimePoint> now_ = std::make_shared<TimePoint>();
    SynthPort synth_;
    std::vector<float> out_;
    std::int64_t frames_ = 0;
    bool asleep_ = false;
    std::vector<double> sleeps_;
};

// The last frame of [from, to) louder than the tail level, or `from` when none is.
std::size_t LastAudibleFrame(const std::vector<float>& samples, std::size_t from, std::size_t to) {
    std::size_t last = from;
    for (std::size_t i = 2 * from; i < 2 * to; ++i) {
        if (std::abs(samples[i]) > TailLevel) {
            last = i / 2;
        }
    }
    return last;
}

// A loud chord with a long release, then clicks after the synthesizer fell asleep: timed at 7.0 s,
// untimed at 12.0 s, each after a sleep. Returns the device after 13 s.
std::unique_ptr<VirtualDevice> PlayAcrossSleeps(milliseconds sleepAfter) {
    auto device = std::make_unique<VirtualDevice>(sleepAfter);
    SynthPort& synth = device->Synth();
    for (int key : {48, 55, 60, 64}) {
        synth.SendShortMessage(NoteOnMessage(0, key, 127));
    }
    device->RunTo(0.5);
    for (int key : {48, 55, 60, 64}) {
        synth.SendShortMessage(NoteOffMessage(0, key));
    }
    device->RunTo(6.5);
    synth.SendTimedMessage(Click, At(7.0));
    device->RunTo(12.0);
    synth.SendShortMessage(Click);
    device->RunTo(13.0);
    return device;
}

TEST(SynthSleepTest, ItSleepsOnlyAfterTheTailAndWakesWithTheNextNoteOnTime) {
    if (!HasSoundFont()) {
        GTEST_SKIP() << "no General MIDI soundfont installed";
    }
    const std::unique_ptr<VirtualDevice> sleeping = PlayAcrossSleeps(milliseconds(3000));
    const std::unique_ptr<VirtualDevice> awake = PlayAcrossSleeps(milliseconds(1000000));
    const double rate = sleeping->Synth().SampleRate();

    // The chord's last voice ends, its reverb dies away, and then the synthesizer sleeps.
    EXPECT_TRUE(awake->Sleeps().empty());
    const double tailEnd =
        static_cast<double>(LastAudibleFrame(awake->Out(), static_cast<std::size_t>(rate),
                                             static_cast<std::size_t>(6.5 * rate))) /
        rate;
    EXPECT_GT(tailEnd, 1.0) << "the chord's tail rings on after its note-offs";
    ASSERT_EQ(sleeping->Sleeps().size(), 2u) << "once after the chord, once after the first click";
    EXPECT_GT(sleeping->Sleeps()[0], tailEnd);
    EXPECT_LT(sleeping->Sleeps()[0], 6.5);
    EXPECT_GT(sleeping->Sleeps()[1], 7.0);
    EXPECT_LT(sleeping->Sleeps()[1], 12.0);

    // Both clicks start on the very frame they start on without sleep.
    const std::size_t from = static_cast<std::size_t>(6.5 * rate);
    const auto onsets = [from](const std::vector<float>& out) {
        std::vector<std::size_t> found = FindOnsets(
            std::vector<float>(out.begin() + 2 * static_cast<std::ptrdiff_t>(from), out.end()),
            2000);
        for (std::size_t& onset : found) {
            onset += from;
        }
        return found;
    };
    const std::vector<std::size_t> heard = onsets(sleeping->Out());
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard, onsets(awake->Out()));
}

// The file output writes its silence while the synthesizer sleeps, so that the file keeps time
// with the clock. This test lasts about two seconds of real time.
TEST(SynthSleepTest, TheFileOutputKeepsWritingItsSilenceAsleep) {
    if (!HasSoundFont()) {
        GTEST_SKIP() << "no General MIDI soundfont installed";
    }
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("tolvane-sleep-" + std::to_string(getpid()) + ".raw"))
                                 .string();
    ScopedEnvironment driver("TOLVANE_AUDIO_DRIVER", "file");
    ScopedEnvironment file("TOLVANE_AUDIO_FILE", path);
    SynthSettings settings = SynthSettings::FromEnvironment();
    settings.SleepAfter = milliseconds(200);
    double seconds = 0;
    {
        SynthPort synth(settings);
        ASSERT_EQ(synth.Open(), 0) << synth.LastError();
        ASSERT_TRUE(synth.WaitUntilLoaded());
        const auto start = std::chrono::steady_clock::now();
        const auto waitFor = [&synth](bool asleep) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (synth.Asleep() != asleep && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(milliseconds(10));
            }
            return synth.Asleep() == asleep;
        };
        EXPECT_TRUE(waitFor(true));
        std::this_thread::sleep_for(milliseconds(700));
        synth.SendShortMessage(NoteOnMessage(0, 60, 127));
        EXPECT_TRUE(waitFor(false));
        synth.SendShortMessage(NoteOffMessage(0, 60));
        std::this_thread::sleep_for(milliseconds(300));
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        synth.Close();
    }
    std::error_code error;
    const auto bytes = std::filesystem::file_size(path, error);
    std::filesystem::remove(path);
    ASSERT_FALSE(error) << error.message();
    EXPECT_NEAR(static_cast<double>(bytes) / (44100.0 * 4), seconds, 0.25);
}

} // namespace
} // namespace tolvane
