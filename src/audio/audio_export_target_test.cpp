// What the audio export finds at its path: it follows the same rules as Save (another user's link,
// pipes, devices, copies a dead process left, a private copy), with the real synthesizer.

#include "audio/audio_export.h"

#include "midi/synth_settings.h"
#include "test_support/hostile_targets.h"
#include "test_support/note_fixtures.h"
#include "test_support/scratch_folder.h"

#include <sndfile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace tolvane {
namespace {

using testing_notes::PutNote;

class AudioExportTargetTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto fonts = SynthSettings::DefaultSoundFonts();
        if (std::none_of(fonts.begin(), fonts.end(),
                         [](const std::string& font) { return std::filesystem::exists(font); })) {
            GTEST_SKIP() << "no General MIDI soundfont installed";
        }
        PutNote(song, 0, 60, 0, 7, 0);
        options.SoundFonts = SynthSettings::DefaultSoundFonts();
    }

    std::string Export(const std::string& path, const AudioExportListener& listener = {}) const {
        const AudioExportResult result =
            ExportAudio(path, song, TrackSet{}, options, nullptr, listener);
        return result.Written() ? "written" : "failed: " + result.Error;
    }

    std::vector<std::string> Names() const {
        std::vector<std::string> names = folder.Names();
        std::sort(names.begin(), names.end());
        return names;
    }

    ScratchFolder folder;
    Song song;
    AudioExportOptions options;
};

// The frames of a WAV file, from its header, and whether all of them are there; -1: not a WAV file.
sf_count_t WavFrames(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        return -1;
    }
    std::vector<float> samples(static_cast<std::size_t>(info.frames * info.channels));
    const sf_count_t read = sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    return (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV && read == info.frames ? read : -1;
}

bool IsKind(const std::string& path, mode_t kind) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == kind;
}

TEST_F(AudioExportTargetTest, AnotherUsersLinkInASharedFolderIsNotFollowed) {
    WriteBytes(folder / "mine", "root's file");
    if (!hostile::MakeAnotherUsersLink(folder.Path() / "shared", "song.wav",
                                       folder.Path() / "mine")) {
        GTEST_SKIP() << "giving a link to another user needs root";
    }
    EXPECT_EQ(Export(folder / "shared/song.wav"),
              "failed: it is another user's link in a shared folder, which is not followed");
    EXPECT_EQ(ReadBytes(folder / "mine"), "root's file");
    EXPECT_EQ(Names(), (std::vector<std::string>{"mine", "shared"}));
}

// A pipe with a reader gets the whole WAV file, its header giving the final sizes; a pipe nobody
// reads is refused at once; a device and a link to one are written in place. None is replaced.
TEST_F(AudioExportTargetTest, APipeOrADeviceIsWrittenInPlaceNeverReplaced) {
    const std::string fifo = folder / "pipe.wav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    {
        hostile::PipeReader reader(fifo, 120);
        ASSERT_TRUE(reader.Open());
        EXPECT_EQ(Export(fifo), "written");
        WriteBytes(folder / "received", reader.Wait());
    }
    const sf_count_t frames = WavFrames(folder / "received");
    EXPECT_GT(frames, 44100 / 2) << "one note of 8 steps and its release";
    ASSERT_EQ(Export(folder / "file.wav"), "written");
    EXPECT_TRUE(ReadBytes(folder / "received") == ReadBytes(folder / "file.wav"))
        << "the pipe got other bytes than a file does";
    std::filesystem::remove(folder / "file.wav");
    EXPECT_TRUE(IsKind(fifo, S_IFIFO));
    EXPECT_EQ(hostile::InChild([&] { return Export(fifo); }, 60),
              "failed: it is a pipe that nobody reads");
    EXPECT_TRUE(IsKind(fifo, S_IFIFO));

    const std::string device = folder / "device.wav";
    if (!hostile::MakeNullDevice(device)) {
        GTEST_SKIP() << "device nodes cannot be made here";
    }
    std::filesystem::create_symlink(device, folder / "link.wav");
    EXPECT_EQ(Export(device), "written");
    EXPECT_EQ(Export(folder / "link.wav"), "written");
    EXPECT_TRUE(IsKind(device, S_IFCHR)) << "the device was replaced";
    EXPECT_EQ(Names(),
              (std::vector<std::string>{"device.wav", "link.wav", "pipe.wav", "received"}));
}

// While a private file's render is written, its copy is never readable by others: the copy's mode
// is looked at every time the export reports progress.
TEST_F(AudioExportTargetTest, TheCopyOfAPrivateFileIsPrivateThroughout) {
    const std::string path = folder / "private.wav";
    WriteBytes(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    int seen = 0;
    mode_t widest = 0;
    const AudioExportListener listener{[&](double) {
                                           for (const std::string& name : folder.Names()) {
                                               struct stat info {};
                                               if (name.starts_with(".private.wav.tmp-") &&
                                                   ::stat((folder / name).c_str(), &info) == 0) {
                                                   ++seen;
                                                   widest |= info.st_mode & 0777;
                                               }
                                           }
                                       },
                                       {}};
    EXPECT_EQ(Export(path, listener), "written");
    EXPECT_GT(seen, 0) << "the copy was never seen";
    EXPECT_EQ(widest & 077, 0u) << std::oct << widest;
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

// A copy an export killed outright left beside its file goes with the next export of that file.
TEST_F(AudioExportTargetTest, ACopyADeadExportLeftIsRemovedByTheNextExport) {
    WriteBytes(folder / ".song.wav.tmp-4194302-0", "a killed export's render");
    EXPECT_EQ(Export(folder / "song.wav"), "written");
    EXPECT_EQ(Names(), std::vector<std::string>{"song.wav"});
}

} // namespace
} // namespace tolvane
