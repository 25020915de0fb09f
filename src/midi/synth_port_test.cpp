#include "midi/synth_port.h"

#include "test_support/scoped_environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>
#include <unistd.h>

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

// FluidSynth's file driver plays in real time into a file, so this test lasts a fraction of a
// second of real time.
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
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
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
    };
    for (const Case& c : cases) {
        SynthSettings settings;
        settings.AudioDriver = c.named;
        EXPECT_EQ(settings.AudioDriversToTry(c.builtIn), c.tried) << c.named;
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
