// The audio export with the real synthesizer and soundfont, read back with libsndfile.

#include "audio/audio_export.h"

#include "audio/song_render.h"
#include "midi/synth_settings.h"
#include "test_support/note_fixtures.h"
#include "test_support/scratch_folder.h"

#include "audio/audio_file_writer.h"

#include <sndfile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <functional>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane {
namespace {

using testing_notes::PutNote;

constexpr int Block = OfflineSynth::BlockFrames;
constexpr int Claves = 128 + (75 - 35);

bool HasSoundFont() {
    const auto fonts = SynthSettings::DefaultSoundFonts();
    return std::any_of(fonts.begin(), fonts.end(),
                       [](const std::string& path) { return std::filesystem::exists(path); });
}

struct Audio {
    bool Read = false;
    int Rate = 0;
    int Channels = 0;
    int Format = 0;
    std::vector<float> Samples; // interleaved

    std::int64_t Frames() const {
        return Channels > 0 ? static_cast<std::int64_t>(Samples.size()) / Channels : 0;
    }
    // The larger magnitude of the channels at each frame.
    float Level(std::int64_t frame) const {
        float level = 0;
        for (int c = 0; c < Channels; ++c) {
            level =
                std::max(level, std::abs(Samples[static_cast<std::size_t>(frame * Channels + c)]));
        }
        return level;
    }
    float Peak() const {
        float peak = 0;
        for (const float s : Samples) {
            peak = std::max(peak, std::abs(s));
        }
        return peak;
    }
};

Audio ReadAudio(const std::string& path) {
    Audio audio;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        return audio;
    }
    audio.Rate = info.samplerate;
    audio.Channels = info.channels;
    audio.Format = info.format;
    audio.Samples.resize(static_cast<std::size_t>(info.frames * info.channels));
    audio.Read = sf_readf_float(file, audio.Samples.data(), info.frames) == info.frames;
    sf_close(file);
    return audio;
}

AudioExportOptions Options(AudioFormat format = AudioFormat::Wav, int rate = 44100) {
    AudioExportOptions options;
    options.Format = format;
    options.SampleRate = rate;
    options.SoundFonts = SynthSettings::DefaultSoundFonts();
    options.CpuCores = 1;
    return options;
}

class AudioExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HasSoundFont()) {
            GTEST_SKIP() << "no General MIDI soundfont installed";
        }
    }
    ScratchFolder folder;
};

// Where a note like the one starting at frame `reference` starts near `due`: the frame, within
// two blocks of `due`, where the left channel matches the reference note's first 5 ms best
// (normalised cross-correlation). Other notes still sounding add a little to both.
std::int64_t OnsetNear(const Audio& audio, std::int64_t reference, double due) {
    const int length = audio.Rate / 200;
    const auto left = [&audio](std::int64_t frame) {
        return static_cast<double>(audio.Samples[static_cast<std::size_t>(2 * frame)]);
    };
    std::int64_t best = -1;
    double bestScore = -1;
    const auto from = static_cast<std::int64_t>(std::floor(due)) - 2 * Block;
    for (std::int64_t t = std::max<std::int64_t>(0, from); t <= from + 4 * Block; ++t) {
        if (t + length > audio.Frames()) {
            break;
        }
        double product = 0;
        double energy = 0;
        for (int i = 0; i < length; ++i) {
            product += left(t + i) * left(reference + i);
            energy += left(t + i) * left(t + i);
        }
        const double score = energy > 0 ? product / std::sqrt(energy) : 0;
        if (score > bestScore) {
            bestScore = score;
            best = t;
        }
    }
    return best;
}

// The RMS of the left channel over `ms` milliseconds from `frame` (before it when `ms` < 0).
double Rms(const Audio& audio, double frame, int ms) {
    const auto count = static_cast<std::int64_t>(std::abs(ms) * audio.Rate / 1000);
    const auto from = static_cast<std::int64_t>(frame) - (ms < 0 ? count : 0);
    double sum = 0;
    for (std::int64_t f = from; f < from + count; ++f) {
        const double x = audio.Samples[static_cast<std::size_t>(2 * f)];
        sum += x * x;
    }
    return std::sqrt(sum / static_cast<double>(count));
}

// Claves on track 1 at steps with gaps of two to seven steps; a loud piano on track 4, hidden, in
// between them; and a bass drum, a percussion sound on its own, on track 6 where nothing else
// sounds.
constexpr int ClavesSteps[] = {0, 2, 5, 9, 14, 20, 27, 32, 35, 39};
constexpr int HiddenPianoSteps[] = {7, 17};
constexpr int BassDrumStep = 45;

Song TestSong(int tempo) {
    Song song;
    song.Tempo = static_cast<std::int16_t>(tempo);
    for (const int s : ClavesSteps) {
        PutNote(song, 0, 60, s, s, Claves);
    }
    for (const int s : HiddenPianoSteps) {
        PutNote(song, 3, 64, s, s + 1, 0);
    }
    PutNote(song, 5, 60, BassDrumStep, BassDrumStep, 128);
    return song;
}

const TrackSet HiddenPiano = TrackSet{}.set(3);

// Each case has a step whose due time falls on a block boundary exactly, whose note is the model
// of the others: at 44.1 kHz and 100 ms a step, step 32 (4410 samples a step); at 48 kHz and 150 ms
// a step, every even step, and every odd one falls half way between two blocks.
TEST_F(AudioExportTest, AWavFileHasItsRateAndLengthAndEveryNoteWithinHalfABlockOfItsStep) {
    struct Case {
        int rate;
        int tempo;
        int modelStep;
    };
    for (const Case& c : {Case{44100, 150, 32}, Case{48000, 100, 2}}) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz");
        const Song song = TestSong(c.tempo);
        const std::string path = folder / "song.wav";
        const AudioExportResult result =
            ExportAudio(path, song, HiddenPiano, Options(AudioFormat::Wav, c.rate));
        ASSERT_TRUE(result.Written()) << result.Error;
        const Audio audio = ReadAudio(path);
        ASSERT_TRUE(audio.Read);
        EXPECT_EQ(audio.Format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        EXPECT_EQ(audio.Rate, c.rate);
        EXPECT_EQ(audio.Channels, 2);

        // The last step, the final wait, and a tail that ends with audible sound.
        const auto due = [&](int step) { return step * 15.0 * c.rate / c.tempo; };
        const double endOfPlay = due(BassDrumStep + 1);
        EXPECT_GT(static_cast<double>(audio.Frames()), endOfPlay + 0.1 * c.rate);
        EXPECT_LE(static_cast<double>(audio.Frames()), endOfPlay + 5.0 * c.rate + Block);
        EXPECT_NEAR(result.Seconds, static_cast<double>(audio.Frames()) / c.rate, 1e-9);
        float lastBlock = 0;
        for (std::int64_t f = audio.Frames() - Block; f < audio.Frames(); ++f) {
            lastBlock = std::max(lastBlock, audio.Level(f));
        }
        EXPECT_GE(lastBlock, 1.0F / 32768) << "the file ends with its last audible block";

        const auto model = static_cast<std::int64_t>(due(c.modelStep));
        for (const int s : ClavesSteps) {
            const std::int64_t onset = OnsetNear(audio, model, due(s));
            EXPECT_LE(std::abs(static_cast<double>(onset) - due(s)), Block / 2.0)
                << "step " << s << " due at frame " << due(s) << " sounds from " << onset;
        }
        // The piano would be as loud as the claves; what is left there is their fading reverb.
        // (Levels of the synthesizer's own output, scaled as the song was.)
        const double gain = std::pow(10.0, result.GainDb / 20.0);
        for (const int s : HiddenPianoSteps) {
            EXPECT_LT(Rms(audio, due(s), 50), 0.001 * gain)
                << "the hidden track's note at step " << s;
        }
        EXPECT_LT(Rms(audio, due(BassDrumStep), -50), 0.001 * gain);
        EXPECT_GT(Rms(audio, due(BassDrumStep), 50), 0.01 * gain)
            << "the percussion sound on its own";
    }
}

// At 66 % and 120 beats per minute the claves of the odd steps sound 40 ms (1764 frames at
// 44.1 kHz) after their steps' places and those of the even steps on them.
TEST_F(AudioExportTest, SwingMakesTheOddStepsSoundLate) {
    Song song = TestSong(120);
    song.Swing = 66;
    const std::string path = folder / "swing.wav";
    const AudioExportResult result =
        ExportAudio(path, song, HiddenPiano, Options(AudioFormat::Wav, 44100));
    ASSERT_TRUE(result.Written()) << result.Error;
    const Audio audio = ReadAudio(path);
    ASSERT_TRUE(audio.Read);
    const auto due = [](int step) { return step * 5512.5 + (step % 2 == 1 ? 1764.0 : 0.0); };
    for (const int s : ClavesSteps) {
        const std::int64_t onset = OnsetNear(audio, 0, due(s));
        EXPECT_LE(std::abs(static_cast<double>(onset) - due(s)), Block / 2.0)
            << "step " << s << " due at frame " << due(s) << " sounds from " << onset;
    }
}

TEST_F(AudioExportTest, FlacAndOggFilesReadBack) {
    const Song song = TestSong(150);
    ASSERT_TRUE(ExportAudio(folder / "song.wav", song, HiddenPiano, Options()).Written());
    const Audio wav = ReadAudio(folder / "song.wav");
    struct Case {
        AudioFormat format;
        const char* name;
        int sndfileFormat;
    };
    const Case cases[] = {
        {AudioFormat::Flac, "song.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        {AudioFormat::Ogg, "song.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
    };
    for (const Case& c : cases) {
        const AudioExportResult result =
            ExportAudio(folder / c.name, song, HiddenPiano, Options(c.format));
        ASSERT_TRUE(result.Written()) << c.name << ": " << result.Error;
        const Audio audio = ReadAudio(folder / c.name);
        ASSERT_TRUE(audio.Read) << c.name;
        EXPECT_EQ(audio.Format, c.sndfileFormat) << c.name;
        EXPECT_EQ(audio.Rate, 44100) << c.name;
        EXPECT_EQ(audio.Channels, 2) << c.name;
        EXPECT_EQ(audio.Frames(), wav.Frames()) << c.name;
        EXPECT_GT(audio.Peak(), 0.05F) << c.name;
        if (c.format == AudioFormat::Flac) {
            EXPECT_TRUE(audio.Samples == wav.Samples) << "lossless: the WAV file's samples";
        }
        EXPECT_NEAR(Rms(audio, 0, 1000), Rms(wav, 0, 1000), 0.1 * Rms(wav, 0, 1000)) << c.name;
    }
    const AudioExportResult rate48 =
        ExportAudio(folder / "48.flac", song, HiddenPiano, Options(AudioFormat::Flac, 48000));
    ASSERT_TRUE(rate48.Written()) << rate48.Error;
    EXPECT_EQ(ReadAudio(folder / "48.flac").Rate, 48000);
    EXPECT_EQ(std::filesystem::file_size(folder / "song.flac") <
                  std::filesystem::file_size(folder / "song.wav"),
              true);
}

// The same high saw-wave note on all eight channels at once adds up to more than full scale.
Song LoudSong() {
    Song song;
    song.Tempo = 120;
    for (int t = 0; t < TrackCount; ++t) {
        PutNote(song, t, 90, 0, 3, 81);
        PutNote(song, t, 90, 8, 9, 81);
    }
    return song;
}

AudioExportOptions Unnormalized() {
    AudioExportOptions options = Options();
    options.Normalize = false;
    return options;
}

TEST_F(AudioExportTest, UnnormalizedASongTooLoudForFullScaleIsScaledDownWholeSoThatNothingClips) {
    const AudioExportResult result =
        ExportAudio(folder / "loud.wav", LoudSong(), {}, Unnormalized());
    ASSERT_TRUE(result.Written()) << result.Error;
    EXPECT_LT(result.GainDb, -1.0);
    EXPECT_NEAR(result.PeakDbfs, 0.0, 0.01);
    const Audio audio = ReadAudio(folder / "loud.wav");
    ASSERT_TRUE(audio.Read);
    int atFullScale = 0;
    for (const float sample : audio.Samples) {
        atFullScale += std::abs(sample) >= 32767.0F / 32768 ? 1 : 0;
    }
    EXPECT_GE(audio.Peak(), 32000.0F / 32768);
    EXPECT_LE(atFullScale, 2) << "samples at full scale: clipped rather than scaled";

    // A quiet song keeps its level.
    Song quiet;
    PutNote(quiet, 0, 60, 0, 3, 0);
    const AudioExportResult kept = ExportAudio(folder / "quiet.wav", quiet, {}, Unnormalized());
    ASSERT_TRUE(kept.Written()) << kept.Error;
    EXPECT_EQ(kept.GainDb, 0.0);
    EXPECT_LT(kept.PeakDbfs, -3.0);
}

// A small song of a melody, a bass and drums, quiet as the synthesizer renders it.
Song SmallSong() {
    Song song;
    song.Tempo = 240;
    for (int s = 0; s < 16; s += 2) {
        PutNote(song, 0, 60 + (s % 5), s, s + 1, 0);
    }
    for (int s = 0; s < 16; s += 4) {
        PutNote(song, 1, 84, s, s + 3, 33);
        PutNote(song, 2, 60, s, s, 128);
    }
    return song;
}

double PeakDbfsOf(const Audio& audio) {
    return 20.0 * std::log10(static_cast<double>(audio.Peak()));
}

// Each song exported normalized and not: the normalized file is the other one times the gain
// reported, sample by sample (to within the rounding to 16 bits of both), and its peak is 1 dB
// below full scale.
TEST_F(AudioExportTest, ByDefaultTheWholeSongIsScaledSoThatItsPeakIsOneDecibelBelowFullScale) {
    struct Case {
        const char* name;
        Song song;
        double minGainDb;
        double maxGainDb;
    };
    const Case cases[] = {
        {"quiet", SmallSong(), 6.0, 30.0},
        {"too loud", LoudSong(), -20.0, -1.5},
        {"silent", Song(), 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double heardGainDb = std::nan("");
        const AudioExportResult normalized =
            ExportAudio(folder / "normalized.wav", c.song, {}, Options(), nullptr,
                        {{}, [&heardGainDb](double gainDb) { heardGainDb = gainDb; }});
        ASSERT_TRUE(normalized.Written()) << normalized.Error;
        EXPECT_EQ(heardGainDb, normalized.GainDb) << "the gain is told before the encoding";
        EXPECT_GE(normalized.GainDb, c.minGainDb);
        EXPECT_LE(normalized.GainDb, c.maxGainDb);
        const AudioExportResult unnormalized =
            ExportAudio(folder / "plain.wav", c.song, {}, Unnormalized());
        ASSERT_TRUE(unnormalized.Written()) << unnormalized.Error;
        const Audio audio = ReadAudio(folder / "normalized.wav");
        const Audio plain = ReadAudio(folder / "plain.wav");
        ASSERT_TRUE(audio.Read && plain.Read);
        ASSERT_EQ(audio.Samples.size(), plain.Samples.size());
        if (c.maxGainDb == 0) {
            EXPECT_EQ(audio.Peak(), 0.0F);
            EXPECT_LT(normalized.PeakDbfs, -90.0);
            continue;
        }
        EXPECT_NEAR(PeakDbfsOf(audio), -1.0, 0.01);
        EXPECT_NEAR(normalized.PeakDbfs, -1.0, 0.001);
        // The plain file of the loud song was scaled down to full scale itself.
        const double scale = std::pow(10.0, (normalized.GainDb - unnormalized.GainDb) / 20.0);
        double worst = 0;
        for (std::size_t i = 0; i < audio.Samples.size(); ++i) {
            worst = std::max(worst, std::abs(audio.Samples[i] - scale * plain.Samples[i]));
        }
        EXPECT_LE(worst * 32768, 1.0 + scale) << "16-bit steps away from the plain file scaled";
    }
}

// Runs `body` with the real and effective user "nobody", as root may write any file; the saved
// user stays root, which takes the process back. (The synthesizer's thread pool does not survive a
// fork, so this cannot happen in a child process.)
std::string AsNobody(const std::function<std::string()>& body) {
    if (::geteuid() != 0) {
        return body();
    }
    if (::setresgid(65534, 65534, 0) != 0 || ::setresuid(65534, 65534, 0) != 0) {
        return "cannot become nobody";
    }
    std::string report = body();
    if (::setresuid(0, 0, 0) != 0 || ::setresgid(0, 0, 0) != 0) {
        ADD_FAILURE() << "cannot become root again";
    }
    return report;
}

// Runs `body` with a limit on the size of the files it writes, which binds root as well.
std::string WithFileSizeLimit(rlim_t bytes, const std::function<std::string()>& body) {
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, old.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::string report = body();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    return report;
}

std::string Report(const AudioExportResult& result) {
    switch (result.Status) {
    case AudioExportResult::Outcome::Written:
        return "written";
    case AudioExportResult::Outcome::Cancelled:
        return "cancelled";
    case AudioExportResult::Outcome::Failed:
        break;
    }
    return "failed: " + result.Error;
}

// Whatever goes wrong, an existing file stays as it was, no temporary file is left, and the reason
// is given.
TEST_F(AudioExportTest, AFailedOrCancelledExportLeavesTheOldFileAndNoOtherFile) {
    const Song song = TestSong(150);
    WriteBytes(folder / "old.wav", "old");
    WriteBytes(folder / "read-only.wav", "old");
    ASSERT_EQ(::chmod((folder / "read-only.wav").c_str(), 0444), 0);
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0777), 0);
    std::filesystem::create_directory(folder / "folder.wav");
    struct Case {
        const char* name;
        std::string path;
        std::function<std::string(const std::string& path)> run;
        std::string report;
    };
    const auto plain = [&](const std::string& path) {
        return Report(ExportAudio(path, song, HiddenPiano, Options()));
    };
    const Case cases[] = {
        {"a missing folder", folder / "missing/song.wav", plain,
         "failed: No such file or directory"},
        {"a folder", folder / "folder.wav", plain, "failed: Is a directory"},
        // Root may write any file, so the write runs as the unprivileged user "nobody".
        {"a read-only file", folder / "read-only.wav",
         [&](const std::string& path) { return AsNobody([&] { return plain(path); }); },
         "failed: Permission denied"},
        // The file size limit binds root as well; the rendered samples reach it first.
        {"a write failing half way", folder / "old.wav",
         [&](const std::string& path) {
             return WithFileSizeLimit(100000, [&] { return plain(path); });
         },
         "failed: cannot write the rendered audio to a temporary file: File too large"},
        {"a cancel", folder / "old.wav",
         [&](const std::string& path) {
             std::atomic<bool> cancel{false};
             return Report(ExportAudio(path, song, HiddenPiano, Options(), &cancel,
                                       {[&cancel](double done) { cancel = done > 0.3; }, {}}));
         },
         "cancelled"},
        {"a cancel while encoding", folder / "old.wav",
         [&](const std::string& path) {
             std::atomic<bool> cancel{false};
             return Report(ExportAudio(path, song, HiddenPiano, Options(AudioFormat::Ogg), &cancel,
                                       {[&cancel](double done) { cancel = done > 0.8; }, {}}));
         },
         "cancelled"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.run(c.path), c.report) << c.name;
        EXPECT_EQ(ReadBytes(folder / "old.wav"), "old") << c.name;
        EXPECT_EQ(ReadBytes(folder / "read-only.wav"), "old") << c.name;
        std::vector<std::string> names = folder.Names();
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"folder.wav", "old.wav", "read-only.wav"}))
            << c.name;
    }
}

TEST_F(AudioExportTest, AMissingSoundFontIsTheSynthesizersFailure) {
    AudioExportOptions options = Options();
    options.SoundFonts = {folder / "none.sf2"};
    const AudioExportResult result = ExportAudio(folder / "song.wav", TestSong(150), {}, options);
    EXPECT_FALSE(result.Written());
    EXPECT_TRUE(result.SynthesizerFailed);
    EXPECT_EQ(result.Error, "No General MIDI soundfont found (" + folder / "none.sf2" +
                                "); set TOLVANE_SOUNDFONT to one");
    EXPECT_TRUE(folder.Names().empty());
}

// The encoder's own failure, on a device that is always full.
TEST(AudioFileWriterTest, AFullDiskIsReportedWithItsReason) {
    const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    {
        AudioFileWriter writer(fd, AudioFormat::Wav, 44100);
        std::vector<float> samples(2 * 8192, 0.25F);
        for (int i = 0; i < 4 && writer.Write(samples.data(), 8192); ++i) {
        }
        EXPECT_FALSE(writer.Finish());
        EXPECT_EQ(writer.Error(), "No space left on device");
    }
    ::close(fd);
}

} // namespace
} // namespace tolvane
