#include "midi/synth_port.h"

#include "test_support/onsets.h"
#include "test_support/scoped_environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// Memory from malloc comes filled with a pattern, so that sound made of memory nobody wrote is
// loud, not silent by luck.
extern "C" const char* __asan_default_options() {
    return "max_malloc_fill_size=1048576:malloc_fill_byte=255";
}
#endif

namespace tolvane {
namespace {

double Rms(const std::vector<float>& samples, std::size_t from = 0) {
    if (from >= samples.size()) {
        return 0.0;
    }
    double sum = 0.0;
    for (std::size_t i = from; i < samples.size(); ++i) {
        sum += static_cast<double>(samples[i]) * samples[i];
    }
    return std::sqrt(sum / static_cast<double>(samples.size() - from));
}

// The energy of the difference of two signals, each scaled to RMS 1, relative to their own energy:
// 0 for the same signal, about 2 for unrelated ones.
double RelativeDifference(const std::vector<float>& a, const std::vector<float>& b) {
    const double scaleA = 1.0 / Rms(a);
    const double scaleB = 1.0 / Rms(b);
    double difference = 0.0;
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const double d = a[i] * scaleA - b[i] * scaleB;
        difference += d * d;
    }
    return difference / static_cast<double>(n);
}

bool HasSoundFont() {
    const auto fonts = SynthSettings::DefaultSoundFonts();
    return std::any_of(fonts.begin(), fonts.end(),
                       [](const std::string& path) { return std::filesystem::exists(path); });
}

SynthSettings MemorySettings() {
    SynthSettings settings;
    settings.SoundFonts = SynthSettings::DefaultSoundFonts();
    settings.RenderToMemory = true;
    return settings;
}

std::vector<float> Render(SynthPort& synth, double seconds) {
    return synth.Render(static_cast<int>(seconds * synth.SampleRate()));
}

void SendProgram(SynthPort& synth, int channel, int program) {
    synth.SendShortMessage(ControlChangeMessage(channel, 0, 0));
    synth.SendShortMessage(ControlChangeMessage(channel, 32, 0));
    synth.SendShortMessage(ProgramChangeMessage(channel, program));
}

// A quarter of a second of one note of a program on channel 0, from a new synthesizer. The
// messages go out right after Open(), while the soundfont loads, unless afterLoad is set.
std::vector<float> RenderNote(std::vector<int> programs, bool afterLoad = false) {
    SynthPort synth(MemorySettings());
    EXPECT_EQ(synth.Open(), 0) << synth.LastError();
    if (afterLoad) {
        EXPECT_TRUE(synth.WaitUntilLoaded());
    }
    for (int program : programs) {
        SendProgram(synth, 0, program);
    }
    synth.SendShortMessage(NoteOnMessage(0, 60, 127));
    EXPECT_TRUE(synth.WaitUntilLoaded()) << synth.LastError();
    return Render(synth, 0.25);
}

constexpr double Sounding = 0.01; // a note at velocity 127 is far louder
constexpr double Silent = 1e-4;

class SynthRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HasSoundFont()) {
            GTEST_SKIP() << "no General MIDI soundfont installed";
        }
    }
};

TEST_F(SynthRenderTest, ANoteSoundsAndFallsSilentAfterItsNoteOff) {
    SynthPort synth(MemorySettings());
    ASSERT_EQ(synth.Open(), 0);
    ASSERT_TRUE(synth.WaitUntilLoaded());
    EXPECT_LT(Rms(Render(synth, 0.05)), Silent);

    SendProgram(synth, 0, 0);
    synth.SendShortMessage(NoteOnMessage(0, 60, 127));
    EXPECT_GT(Rms(Render(synth, 0.25)), Sounding);

    synth.SendShortMessage(NoteOffMessage(0, 60));
    const std::vector<float> after = Render(synth, 1.0);
    EXPECT_LT(Rms(after, after.size() * 4 / 5), Silent); // the last fifth of a second
}

TEST_F(SynthRenderTest, ProgramsSoundDifferent) {
    const std::vector<float> piano = RenderNote({0});
    const std::vector<float> flute = RenderNote({73});
    const std::vector<float> violin = RenderNote({40});
    for (const auto* signal : {&piano, &flute, &violin}) {
        EXPECT_GT(Rms(*signal), Sounding);
    }
    EXPECT_GT(RelativeDifference(piano, flute), 0.5);
    EXPECT_GT(RelativeDifference(piano, violin), 0.5);
    EXPECT_GT(RelativeDifference(flute, violin), 0.5);
}

// The messages sent while the soundfont loads are played, in order, once it is loaded: the result
// is the same as sending them afterwards, and the last program change wins.
TEST_F(SynthRenderTest, MessagesSentWhileLoadingTakeEffectInOrder) {
    const std::vector<float> piano = RenderNote({0}, true);
    EXPECT_LT(RelativeDifference(RenderNote({0}), piano), 1e-6);
    EXPECT_LT(RelativeDifference(RenderNote({40, 0}), piano), 1e-6);
    EXPECT_GT(RelativeDifference(RenderNote({0, 40}), piano), 0.5);
}

// FluidSynth renders uninitialised memory while a soundfont loads on another thread (full-scale
// noise, where the memory held something else before); until the soundfont is in, the output is
// silence. The file output shows it (16-bit samples).
TEST_F(SynthRenderTest, TheOutputIsSilentWhileTheSoundFontLoads) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("tolvane-load-" + std::to_string(getpid()) + ".wav"))
                                 .string();
    {
        SynthSettings settings = MemorySettings();
        settings.RenderToMemory = false;
        settings.AudioDriver = "file";
        settings.AudioFile = path;
        SynthPort synth(settings);
        ASSERT_EQ(synth.Open(), 0) << synth.LastError();
        ASSERT_TRUE(synth.WaitUntilLoaded());
        synth.Close();
    }
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    const std::size_t data = bytes.find("data");
    ASSERT_NE(data, std::string::npos);
    int loudest = 0;
    for (std::size_t i = data + 8; i + 1 < bytes.size(); i += 2) {
        const auto sample = static_cast<std::int16_t>(
            static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
        loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
    }
    EXPECT_LT(loudest, 100);
}

TEST_F(SynthRenderTest, APercussionKeySoundsOnChannelNine) {
    SynthPort synth(MemorySettings());
    ASSERT_EQ(synth.Open(), 0);
    synth.SendShortMessage(NoteOnMessage(9, 38, 127)); // Acoustic Snare
    ASSERT_TRUE(synth.WaitUntilLoaded());
    EXPECT_GT(Rms(Render(synth, 0.2)), Sounding);
}

TEST_F(SynthRenderTest, CloseSilencesAndAClosedPortIgnoresSends) {
    SynthPort synth(MemorySettings());
    ASSERT_EQ(synth.Open(), 0);
    ASSERT_TRUE(synth.WaitUntilLoaded());
    synth.SendShortMessage(NoteOnMessage(0, 60, 127));
    Render(synth, 0.05);
    synth.Close();
    EXPECT_FALSE(synth.IsOpen());
    synth.SendShortMessage(NoteOnMessage(0, 64, 127));
    ASSERT_EQ(synth.Open(), 0);
    EXPECT_TRUE(synth.WaitUntilLoaded()); // loaded once, kept across the reopen
    Render(synth, 0.03);                  // the cut notes fade out
    EXPECT_LT(Rms(Render(synth, 0.2)), Silent);
}

// Claves on the percussion channel: a short click with a sharp start.
constexpr ShortMessage Click = NoteOnMessage(9, 75, 127);
using TimePoint = std::chrono::steady_clock::time_point;

TimePoint At(double seconds) {
    return TimePoint{} + std::chrono::duration_cast<std::chrono::nanoseconds>(
                             std::chrono::duration<double>(seconds));
}

// A message that goes out at `sentAt` (seconds), timed for `due` or not at all.
struct Send {
    double SentAt = 0;
    double Due = 0;
    bool Timed = true;
};

// A synthesizer whose blocks are rendered in virtual time, as an audio device asks for them:
// `period` frames at a time, when the first of them falls due. The sends go out in between, at
// their times.
class DeviceInVirtualTime {
public:
    DeviceInVirtualTime() : synth_(Settings(now_)) {
        EXPECT_EQ(synth_.Open(), 0) << synth_.LastError();
        EXPECT_TRUE(synth_.WaitUntilLoaded()) << synth_.LastError();
    }

    std::vector<float> Play(int period, const std::vector<Send>& sends, double seconds) {
        const double rate = synth_.SampleRate();
        std::vector<float> out;
        std::size_t next = 0;
        for (std::int64_t start = 0; static_cast<double>(start) < seconds * rate; start += period) {
            const double at = static_cast<double>(start) / rate;
            for (; next < sends.size() && sends[next].SentAt <= at; ++next) {
                if (sends[next].Timed) {
                    synth_.SendTimedMessage(Click, At(sends[next].Due));
                } else {
                    synth_.SendShortMessage(Click);
                }
            }
            *now_ = At(at);
            const std::vector<float> piece = synth_.Render(period);
            out.insert(out.end(), piece.begin(), piece.end());
        }
        return out;
    }

    SynthPort& Synth() { return synth_; }

private:
    static SynthSettings Settings(const std::shared_ptr<TimePoint>& now) {
        SynthSettings settings = MemorySettings();
        settings.Clock = [now] { return *now; };
        return settings;
    }

    std::shared_ptr<TimePoint> now_ = std::make_shared<TimePoint>();
    SynthPort synth_;
};

// Onsets of clicks are at least this many frames (45 ms) apart: one click rings for longer.
constexpr std::size_t ClickGap = 2000;

// Clicks due 73.1 ms apart from 0.2 s on, each sent late by 0 to 4 ms.
std::vector<Send> Clicks(bool timed) {
    constexpr double Lateness[] = {0.0, 0.0005, 0.004, 0.001, 0.0, 0.0025, 0.0035, 0.0001};
    std::vector<Send> sends;
    for (int i = 0; i < 8; ++i) {
        const double due = 0.2 + 0.0731 * i;
        sends.push_back({due + Lateness[i], due, timed});
    }
    return sends;
}

// How far each onset is from its due time, in frames, less the smallest such distance.
std::vector<double> OnsetSpread(const std::vector<float>& samples, const std::vector<Send>& sends,
                                double rate) {
    const std::vector<std::size_t> onsets = FindOnsets(samples, ClickGap);
    EXPECT_EQ(onsets.size(), sends.size());
    std::vector<double> offsets;
    for (std::size_t i = 0; i < std::min(onsets.size(), sends.size()); ++i) {
        offsets.push_back(static_cast<double>(onsets[i]) - sends[i].Due * rate);
    }
    const double least = *std::min_element(offsets.begin(), offsets.end());
    for (double& offset : offsets) {
        offset -= least;
    }
    return offsets;
}

// Rendered a block at a time, each on its time, a timed message sounds exactly from the block
// whose start is nearest to its due time plus the latency, however late it was sent.
TEST_F(SynthRenderTest, ATimedMessageSoundsFromTheBlockNearestItsDueTimePlusTheLatency) {
    // Where a click sent untimed before the first block crosses the onset level.
    DeviceInVirtualTime reference;
    const std::vector<std::size_t> level =
        FindOnsets(reference.Play(64, {{0, 0, false}}, 0.1), ClickGap);
    ASSERT_EQ(level.size(), 1u);

    DeviceInVirtualTime device;
    const double rate = device.Synth().SampleRate();
    const std::vector<Send> sends = Clicks(true);
    const std::vector<std::size_t> onsets = FindOnsets(device.Play(64, sends, 1.0), ClickGap);
    ASSERT_EQ(onsets.size(), sends.size());
    const double latency = std::chrono::duration<double>(SynthPort::Latency).count();
    EXPECT_LE(latency, 0.012);
    for (std::size_t i = 0; i < sends.size(); ++i) {
        const std::size_t start = onsets[i] - level[0];
        EXPECT_EQ(start % 64, 0u) << i;
        EXPECT_EQ(static_cast<double>(start / 64), std::round((sends[i].Due + latency) * rate / 64))
            << i;
    }
}

// Whatever the device's period, timed clicks keep their spacing to within a block (half a block
// either way of the grid); sent untimed, they start where the device's periods do.
TEST_F(SynthRenderTest, TimedMessagesKeepToTheGridWhateverTheDevicesPeriod) {
    struct Case {
        int period;
        bool timed;
    };
    for (const Case c : {Case{64, true}, Case{441, true}, Case{1024, true}, Case{1024, false}}) {
        DeviceInVirtualTime device;
        const double rate = device.Synth().SampleRate();
        const std::vector<Send> sends = Clicks(c.timed);
        const std::vector<double> spread =
            OnsetSpread(device.Play(c.period, sends, 1.0), sends, rate);
        const double widest = *std::max_element(spread.begin(), spread.end());
        if (c.timed) {
            EXPECT_LE(widest, 64.0) << "period " << c.period;
        } else {
            EXPECT_GT(widest, 256.0) << "untimed, period " << c.period;
        }
    }
}

// An untimed message (a live press) sounds at once, and takes along the timed messages sent
// before it, so that no note-off overtakes its note-on.
TEST_F(SynthRenderTest, AnUntimedMessageTakesTheTimedOnesBeforeItAlong) {
    DeviceInVirtualTime device;
    device.Synth().SendTimedMessage(NoteOnMessage(0, 60, 127), At(0.5));
    device.Synth().SendShortMessage(NoteOffMessage(0, 60));
    const std::vector<float> played = device.Play(64, {}, 1.0);
    EXPECT_GT(Rms(std::vector<float>(played.begin(), played.begin() + 4410)), Silent);
    EXPECT_LT(Rms(played, played.size() / 2), Silent); // nothing starts at 0.5 s and nothing hangs
}

TEST(SynthPortTest, AnAudioDriverThatCannotOpenIsNoDriver) {
    ScopedEnvironment driver("TOLVANE_AUDIO_DRIVER", "no-such-driver");
    if (!HasSoundFont()) {
        GTEST_SKIP() << "no General MIDI soundfont installed";
    }
    SynthPort synth(SynthSettings::FromEnvironment());
    EXPECT_EQ(synth.Open(), MidiResult::NoDriver);
    EXPECT_FALSE(synth.IsOpen());
    EXPECT_NE(synth.LastError().find("no-such-driver"), std::string::npos) << synth.LastError();
    synth.SendShortMessage(NoteOnMessage(0, 60, 127));
    EXPECT_FALSE(synth.WaitUntilLoaded());
    EXPECT_EQ(synth.Name(), "MIDI Mapper");
}

TEST(SynthPortTest, NoSoundFontIsAnError) {
    SynthSettings settings;
    settings.SoundFonts = {"/nonexistent/one.sf2", "/nonexistent/two.sf2"};
    settings.RenderToMemory = true;
    SynthPort synth(settings);
    EXPECT_EQ(synth.Open(), MidiResult::Error);
    EXPECT_NE(synth.LastError().find("/nonexistent/two.sf2"), std::string::npos);
    EXPECT_TRUE(synth.Render(100).empty());
}

TEST(SynthPortTest, AnUnreadableSoundFontFailsToLoad) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("tolvane-not-a-soundfont-" + std::to_string(getpid()) + ".sf2"))
                                 .string();
    std::FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("not a soundfont", file);
    std::fclose(file);
    {
        SynthSettings settings;
        settings.SoundFonts = {path};
        settings.RenderToMemory = true;
        SynthPort synth(settings);
        EXPECT_EQ(synth.Open(), 0);
        synth.SendShortMessage(NoteOnMessage(0, 60, 127));
        EXPECT_FALSE(synth.WaitUntilLoaded());
        EXPECT_NE(synth.LastError(), "");
        EXPECT_LT(Rms(Render(synth, 0.05)), Silent);
    }
    std::filesystem::remove(path);
}

// The file output plays in real time into a file, so this test lasts a fraction of a second of
// real time.
TEST(SynthPortTest, TheFileDriverWritesTheOutput) {
    if (!HasSoundFont()) {
        GTEST_SKIP() << "no General MIDI soundfont installed";
    }
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("tolvane-synth-" + std::to_string(getpid()) + ".wav"))
                                 .string();
    {
        ScopedEnvironment driver("TOLVANE_AUDIO_DRIVER", "file");
        ScopedEnvironment file("TOLVANE_AUDIO_FILE", path);
        SynthPort synth(SynthSettings::FromEnvironment());
        ASSERT_EQ(synth.Open(), 0) << synth.LastError();
        ASSERT_TRUE(synth.WaitUntilLoaded());
        synth.SendShortMessage(NoteOnMessage(0, 60, 127));
        // Timed messages cross from this thread to the one that writes the file.
        const auto start = std::chrono::steady_clock::now();
        for (int i = 1; i <= 4; ++i) {
            synth.SendTimedMessage(Click, start + std::chrono::milliseconds(40 * i));
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
        synth.SendShortMessage(NoteOffMessage(0, 60));
        synth.Close();
    }
    std::error_code error;
    EXPECT_GT(std::filesystem::file_size(path, error), 1000u) << error.message();
    std::filesystem::remove(path);
}

TEST(SynthSettingsTest, FromEnvironment) {
    {
        ScopedEnvironment font("TOLVANE_SOUNDFONT", std::nullopt);
        ScopedEnvironment driver("TOLVANE_AUDIO_DRIVER", std::nullopt);
        ScopedEnvironment file("TOLVANE_AUDIO_FILE", std::nullopt);
        const SynthSettings settings = SynthSettings::FromEnvironment();
        EXPECT_EQ(settings.SoundFonts, SynthSettings::DefaultSoundFonts());
        EXPECT_EQ(settings.SoundFonts.front(), "/usr/share/sounds/sf2/default-GM.sf2");
        EXPECT_EQ(settings.AudioDriver, "");
        EXPECT_EQ(settings.AudioFile, "");
        EXPECT_FALSE(settings.RenderToMemory);
    }
    {
        ScopedEnvironment font("TOLVANE_SOUNDFONT", "/my/font.sf2");
        ScopedEnvironment driver("TOLVANE_AUDIO_DRIVER", "alsa");
        ScopedEnvironment file("TOLVANE_AUDIO_FILE", "/tmp/out.wav");
        const SynthSettings settings = SynthSettings::FromEnvironment();
        EXPECT_EQ(settings.SoundFonts, std::vector<std::string>{"/my/font.sf2"});
        EXPECT_EQ(settings.AudioDriver, "alsa");
        EXPECT_EQ(settings.AudioFile, "/tmp/out.wav");
    }
    const auto drivers = SynthSettings::DefaultAudioDrivers();
    EXPECT_EQ(std::count(drivers.begin(), drivers.end(), "jack"), 0);
}

// FluidSynth lists its drivers by name; the program tries them in its own order.
TEST(SynthSettingsTest, TheAutomaticChoiceTriesPipeWireFirstThenPulseAudioAlsaOss) {
    using Names = std::vector<std::string>;
    struct Case {
        const char* named; // TOLVANE_AUDIO_DRIVER
        Names builtIn;
        Names tried;
        bool jackServerRuns = false;
    };
    const Names everything{"alsa", "file", "jack", "oss", "pipewire", "pulseaudio", "sdl2"};
    const Names debian{"alsa", "file", "jack", "oss", "pulseaudio", "sdl2"};
    const Case cases[] = {
        {"", everything, {"pipewire", "pulseaudio", "alsa", "oss"}},
        {"", debian, {"pulseaudio", "alsa", "oss"}},
        {"", {"file", "jack"}, {}},
        {"jack", everything, {"jack"}},
        {"file", debian, {"file"}},
        {"pipewire", debian, {}},
        // A running JACK server puts JACK first, unless another driver is named.
        {"", debian, {"jack", "pulseaudio", "alsa", "oss"}, true},
        {"", {"alsa", "pulseaudio"}, {"pulseaudio", "alsa"}, true},
        {"alsa", everything, {"alsa"}, true},
    };
    for (const Case& c : cases) {
        SynthSettings settings;
        settings.AudioDriver = c.named;
        EXPECT_EQ(settings.AudioDriversToTry(c.builtIn, c.jackServerRuns), c.tried) << c.named;
    }
}

TEST(SynthSettingsTest, TheReasonNamesTheDriversTriedAndWhatMayBeNamed) {
    const std::vector<std::string> debian{"alsa", "file", "jack", "oss", "pulseaudio", "sdl2"};
    SynthSettings automatic;
    EXPECT_EQ(automatic.NoAudioOutputReason({"pulseaudio", "alsa", "oss"}, debian),
              "No audio output could be opened (tried: pulseaudio, alsa, oss; not built into this "
              "FluidSynth: pipewire). TOLVANE_AUDIO_DRIVER may name one of its drivers: alsa, "
              "file, jack, oss, pulseaudio, sdl2");
    SynthSettings jack;
    jack.AudioDriver = "jack";
    EXPECT_EQ(jack.NoAudioOutputReason({"jack"}, debian),
              "No audio output could be opened (tried: jack, named by TOLVANE_AUDIO_DRIVER). "
              "TOLVANE_AUDIO_DRIVER may name one of its drivers: alsa, file, jack, oss, "
              "pulseaudio, sdl2");
    SynthSettings unknown;
    unknown.AudioDriver = "pipewire";
    EXPECT_EQ(unknown.NoAudioOutputReason({}, {"alsa", "file"}),
              "No audio output could be opened: TOLVANE_AUDIO_DRIVER names \"pipewire\", which "
              "this FluidSynth does not have. TOLVANE_AUDIO_DRIVER may name one of its drivers: "
              "alsa, file");
}

} // namespace
} // namespace tolvane
