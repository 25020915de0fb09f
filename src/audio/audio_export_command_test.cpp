/*
 * Tests the export command end to end through RunAudioExportCommand, with its output captured in
 * strings. The fixture saves a quiet two-note song and a loud song with a note on every track, and
 * skips the tests when no default soundfont exists. Files are read back with libsndfile to check
 * format, rate, channels, length and peak. Figure parses the printed summary, so the gain it
 * reports can be tied to the level actually written. The failure test runs each case under its own
 * TOLVANE_SOUNDFONT setting, then checks that no output or temporary file was left behind.
 */
#include "audio/audio_export_command.h"

#include "files/project_file.h"
#include "midi/synth_settings.h"
#include "test_support/note_fixtures.h"
#include "test_support/scoped_environment.h"
#include "test_support/scratch_folder.h"

#include <sndfile.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace tolvane {
namespace {

using ::testing::MatchesRegex;
using testing_notes::PutNote;

struct CommandRun {
    int status;
    std::string out;
    std::string err;
};

CommandRun Export(const std::vector<std::string>& arguments) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunAudioExportCommand(arguments, out, err);
    return {status, out.str(), err.str()};
}

class AudioExportCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto fonts = SynthSettings::DefaultSoundFonts();
        if (std::none_of(fonts.begin(), fonts.end(),
                         [](const std::string& path) { return std::filesystem::exists(path); })) {
            GTEST_SKIP() << "no General MIDI soundfont installed";
        }
        Song song;
        // The summary patterns expect a length under ten seconds, so the songs must stay short.
        song.Tempo = 300;
        PutNote(song, 0, 60, 0, 3, 0);
        PutNote(song, 1, 64, 4, 7, 128);
        ASSERT_TRUE(SaveProject(songPath, song));
        Song loud;
        // A note on every track sums past full scale, which the loud cases need for their negative
        // gain.
        for (int t = 0; t < TrackCount; ++t) {
            PutNote(loud, t, 90, 0, 3, 81);
        }
        ASSERT_TRUE(SaveProject(loudPath, loud));
    }

    // The largest sample of a 16-bit file, in steps.
    int Peak(const std::string& path) {
        SF_INFO info{};
        SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
        if (file == nullptr) {
            return -1;
        }
        std::vector<short> samples(static_cast<std::size_t>(info.frames * info.channels));
        sf_readf_short(file, samples.data(), info.frames);
        sf_close(file);
        // A 16-bit file's full scale is 32767, so -1 dBFS is 32767 × 0.891, about 29204 steps.
        int peak = 0;
        for (const short sample : samples) {
            peak = std::max(peak, std::abs(int{sample}));
        }
        return peak;
    }

    SF_INFO Info(const std::string& path) {
        SF_INFO info{};
        // Only the header is read; a file that does not open leaves info zeroed, so its format
        // checks fail.
        if (SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info)) {
            sf_close(file);
        }
        return info;
    }

    ScratchFolder folder;
    const std::string songPath = folder / "song.mia";
    const std::string loudPath = folder / "loud.mia";
};

TEST_F(AudioExportCommandTest, WritesTheFileItsExtensionNamesAndSumsItUpInOneLine) {
    struct Case {
        std::vector<std::string> arguments;
        const char* file;
        int format;
        int rate;
    };
    // Flags before the names and an upper-case extension are both accepted; WAV and FLAC are
    // 16-bit PCM, and OGG is Vorbis.
    const Case cases[] = {
        {{folder / "out.wav", songPath}, "out.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100},
        {{folder / "out.FLAC", songPath, "--rate", "48000"},
         "out.FLAC",
         SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
         48000},
        {{"--rate", "44100", folder / "out.ogg", songPath},
         "out.ogg",
         SF_FORMAT_OGG | SF_FORMAT_VORBIS,
         44100},
    };
    for (const Case& c : cases) {
        const CommandRun run = Export(c.arguments);
        EXPECT_EQ(run.status, 0) << c.file << ": " << run.err;
        EXPECT_EQ(run.err, "") << c.file;
        EXPECT_THAT(run.out, MatchesRegex(".*out\\.[a-zA-Z]+: 0:0[0-9]\\.[0-9][0-9] at " +
                                          std::to_string(c.rate) +
                                          " Hz, peak -1\\.0 dBFS, gain \\+[0-9.]+ dB, "
                                          "rendered in [0-9.]+ s "
                                          "\\([0-9.]+ x real time\\)\n"))
            << c.file;
        const SF_INFO info = Info(folder / c.file);
        EXPECT_EQ(info.format, c.format) << c.file;
        EXPECT_EQ(info.samplerate, c.rate) << c.file;
        EXPECT_EQ(info.channels, 2) << c.file;
        // More than 400 ms of audio: over 17,640 frames at 44100 Hz, or 19,200 at 48000.
        EXPECT_GT(info.frames, c.rate * 8 * 50 / 1000) << c.file;
    }
}

// The number that follows `label` in `line`.
double Figure(const std::string& line, const std::string& label) {
    const std::size_t at = line.find(label);
    // stod reads the number just after the label, so "peak -7.4 dBFS" gives -7.4; a missing label
    // gives NaN, which fails any EXPECT_NEAR.
    return at == std::string::npos ? std::nan("") : std::stod(line.substr(at + label.size()));
}

// The gain printed is the one applied: the normalized file is the plain one that much louder.
TEST_F(AudioExportCommandTest, TheSummarySaysTheGainAppliedAndNoNormalizeKeepsTheLevel) {
    struct Case {
        std::vector<std::string> arguments;
        std::string line; // after the file's name and length
    };
    const Case cases[] = {
        {{folder / "song.wav", songPath}, "at 44100 Hz, peak -1\\.0 dBFS, gain \\+[0-9.]+ dB"},
        {{folder / "plain.wav", songPath, "--no-normalize"},
         "at 44100 Hz, peak -[0-9.]+ dBFS, gain 0\\.0 dB"},
        {{"--no-normalize", folder / "loud.wav", loudPath},
         "at 44100 Hz, peak -?0\\.0 dBFS, gain -[0-9.]+ dB so that nothing clips"},
        {{folder / "loud-normalized.wav", loudPath},
         "at 44100 Hz, peak -1\\.0 dBFS, gain -[0-9.]+ dB"},
    };
    std::vector<std::string> lines;
    for (const Case& c : cases) {
        const CommandRun run = Export(c.arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_THAT(run.out, MatchesRegex(".*\\.wav: 0:0[0-9.]+ " + c.line + ", rendered in .*\n"));
        lines.push_back(run.out);
    }
    // Normalizing moves the plain peak p to -1 dBFS, so its gain should be -1 - p: a plain peak of
    // -7.4 means +6.4 dB. The 0.11 allows for both figures being rounded to one decimal.
    const double gain = Figure(lines[0], "gain ");
    EXPECT_NEAR(gain, -1.0 - Figure(lines[1], "peak "), 0.11) << "to -1 dBFS from the plain peak";
    EXPECT_NEAR(Peak(folder / "song.wav"), 29204, 1) << "-1 dBFS in 16 bits";
    // The measured ratio of the two files' peaks, in dB, must match the printed gain within 0.05.
    EXPECT_NEAR(20 * std::log10(Peak(folder / "song.wav") / double(Peak(folder / "plain.wav"))),
                gain, 0.05);
}

TEST_F(AudioExportCommandTest, ItsFailuresGiveOneLineAndTheirStatus) {
    // The loader rejects these bytes, and the message is checked by pattern after the table.
    WriteBytes(folder / "damaged.mia", "-1\r\n");
    struct Case {
        std::vector<std::string> arguments;
        std::optional<std::string> soundFont;
        int status;
        std::string err;
    };
    const std::string usage =
        "tolvane-corlune: --export-audio wants OUT.wav, OUT.flac or OUT.ogg and SONG.mia "
        "[--rate 44100|48000] [--no-normalize]\n";
    // The last case points TOLVANE_SOUNDFONT at a file that does not exist, giving "cannot render"
    // and status 3.
    const Case cases[] = {
        {{}, std::nullopt, 2, usage},
        {{folder / "out.wav"}, std::nullopt, 2, usage},
        {{folder / "out.wav", songPath, "extra.mia"}, std::nullopt, 2, usage},
        {{folder / "out.wav", songPath, "--rate", "22050"},
         std::nullopt,
         2,
         "tolvane-corlune: --rate wants 44100 or 48000, not \"22050\"\n"},
        {{folder / "out.wav", songPath, "--rate"},
         std::nullopt,
         2,
         "tolvane-corlune: --rate wants 44100 or 48000\n"},
        {{folder / "out.mp3", songPath},
         std::nullopt,
         2,
         "tolvane-corlune: cannot write " + folder / "out.mp3" +
             ": the name must end in .wav, .flac or .ogg\n"},
        {{folder / "out.wav", folder / "missing.mia"},
         std::nullopt,
         1,
         "tolvane-corlune: cannot read " + folder / "missing.mia" +
             ": No such file or directory\n"},
        {{folder / "no folder/out.wav", songPath},
         std::nullopt,
         2,
         "tolvane-corlune: cannot write " + folder / "no folder/out.wav" +
             ": No such file or directory\n"},
        {{folder / "out.wav", songPath},
         folder / "none.sf2",
         3,
         "tolvane-corlune: cannot render " + folder / "out.wav" +
             ": No General MIDI soundfont found (" + folder / "none.sf2" +
             "); set TOLVANE_SOUNDFONT to one\n"},
    };
    for (const Case& c : cases) {
        ScopedEnvironment soundFont("TOLVANE_SOUNDFONT", c.soundFont);
        const CommandRun run = Export(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.err;
        EXPECT_EQ(run.err, c.err);
        // No failing case may write to out.
        EXPECT_EQ(run.out, "") << c.err;
    }
    const CommandRun damaged = Export({folder / "out.wav", folder / "damaged.mia"});
    EXPECT_EQ(damaged.status, 1);
    EXPECT_THAT(damaged.err, MatchesRegex("tolvane-corlune: cannot read .*damaged\\.mia: .*\n"));
    // Only the three saved projects remain, so no failed case left an output or a temporary copy.
    std::vector<std::string> names = folder.Names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"damaged.mia", "loud.mia", "song.mia"}));
}

} // namespace
} // namespace tolvane
