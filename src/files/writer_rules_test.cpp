// The rules every writer follows for what it finds at its path (another user's link, a pipe, a
// device, copies a dead process left), held by both ways of writing a file: whole
// (WriteFileAtomically: projects, MIDI files, lists) and in pieces (ReplacingFile: audio).

#include "files/atomic_file.h"
#include "files/replacing_file.h"

#include "test_support/hostile_targets.h"
#include "test_support/scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

namespace tolvane {
namespace {

using hostile::InChild;
using hostile::PipeReader;

struct Writer {
    const char* Name;
    std::function<WriteResult(const std::string& path, std::string_view bytes)> Write;
};

WriteResult WriteInPieces(const std::string& path, std::string_view bytes) {
    ReplacingFile file(path);
    if (file.Descriptor() < 0) {
        return {false, file.Error()};
    }
    for (std::size_t done = 0; done < bytes.size();) {
        const std::size_t piece = std::min<std::size_t>(1000, bytes.size() - done);
        const ssize_t written = ::write(file.Descriptor(), bytes.data() + done, piece);
        if (written <= 0) {
            return {false, "write failed"};
        }
        done += static_cast<std::size_t>(written);
    }
    return file.Commit();
}

const Writer Writers[] = {
    {"Whole", [](const std::string& path,
                 std::string_view bytes) { return WriteFileAtomically(path, bytes); }},
    {"InPieces", WriteInPieces},
};

class WriterRulesTest : public testing::TestWithParam<Writer> {
protected:
    WriteResult Write(const std::string& path, std::string_view bytes) const {
        return GetParam().Write(path, bytes);
    }
    ScratchFolder folder;
};

std::string Report(const WriteResult& result) {
    return result ? "ok" : "failed: " + result.Error;
}

bool IsKind(const std::string& path, mode_t kind) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == kind;
}

// In a sticky folder everybody may write to (such as /tmp), another user's link is not followed:
// it could send the write to any file of ours. Our own link there is.
TEST_P(WriterRulesTest, AnotherUsersLinkInASharedFolderIsNotFollowed) {
    const std::filesystem::path shared = folder.Path() / "shared";
    WriteBytes(folder / "mine.wav", "mine");
    if (!hostile::MakeAnotherUsersLink(shared, "theirs.wav", folder.Path() / "mine.wav")) {
        GTEST_SKIP() << "giving a link to another user needs root";
    }
    const WriteResult refused = Write((shared / "theirs.wav").string(), "redirected");
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.Error.find("another user's link"), std::string::npos) << refused.Error;
    EXPECT_EQ(ReadBytes(folder / "mine.wav"), "mine");
    EXPECT_TRUE(IsKind((shared / "theirs.wav").string(), S_IFLNK));

    std::filesystem::create_symlink(folder.Path() / "mine.wav", shared / "ours.wav");
    ASSERT_TRUE(Write((shared / "ours.wav").string(), "ours"));
    EXPECT_EQ(ReadBytes(folder / "mine.wav"), "ours");
}

// A pipe with a reader, a device node and a link to one are written to in place, never replaced
// by a file: there is no file to replace.
TEST_P(WriterRulesTest, APipeWithAReaderOrADeviceIsWrittenInPlace) {
    const std::string fifo = folder / "out.wav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string bytes(200000, 'b'); // more than a pipe holds: the reader must take part
    {
        PipeReader reader(fifo);
        ASSERT_TRUE(reader.Open());
        EXPECT_EQ(Report(Write(fifo, bytes)), "ok");
        EXPECT_EQ(reader.Wait().size(), bytes.size());
    }
    EXPECT_TRUE(IsKind(fifo, S_IFIFO)) << "the pipe is still there";

    const std::string device = folder / "null.wav";
    if (!hostile::MakeNullDevice(device)) {
        GTEST_SKIP() << "device nodes cannot be made here";
    }
    std::filesystem::create_symlink(device, folder / "link.wav");
    for (const std::string& path : {device, folder / "link.wav"}) {
        EXPECT_EQ(Report(Write(path, bytes)), "ok") << path;
        EXPECT_TRUE(IsKind(device, S_IFCHR)) << path << " replaced the device";
    }
    EXPECT_TRUE(IsKind(folder / "link.wav", S_IFLNK));
    std::vector<std::string> names = folder.Names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"link.wav", "null.wav", "out.wav"}));
}

// Nobody reads the pipe: the write is refused at once with a reason, instead of waiting for a
// reader for good, and the pipe stays.
TEST_P(WriterRulesTest, APipeWithoutAReaderIsRefusedAtOnce) {
    const std::string fifo = folder / "out.mid";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string report = InChild([this, &fifo] { return Report(Write(fifo, "bytes")); }, 10);
    EXPECT_EQ(report, "failed: it is a pipe that nobody reads");
    EXPECT_TRUE(IsKind(fifo, S_IFIFO));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"out.mid"});
}

// A copy a dead process left behind while writing the same file goes with the next write; a
// running process's copy and other files' copies stay.
TEST_P(WriterRulesTest, CopiesLeftByDeadProcessesAreRemoved) {
    const std::string ours = ".song.wav.tmp-" + std::to_string(::getppid()) + "-0";
    for (const char* name :
         {".song.wav.tmp-4194302-0", ".song.wav.tmp-4194302-3", ".other.wav.tmp-4194302-0"}) {
        WriteBytes(folder / name, "left behind");
    }
    WriteBytes(folder / ours, "a running process's");
    ASSERT_TRUE(Write(folder / "song.wav", "new"));
    std::vector<std::string> names = folder.Names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".other.wav.tmp-4194302-0", ours, "song.wav"}));
}

INSTANTIATE_TEST_SUITE_P(Writers, WriterRulesTest, testing::ValuesIn(Writers),
                         [](const testing::TestParamInfo<Writer>& param) {
                             return std::string(param.param.Name);
                         });

// Before a byte is in it, the copy in pieces has the mode and the group of the file it will
// replace (a new file's usual mode when there is none): a private target's render is never
// readable by others, not even for a moment.
TEST(ReplacingFileRulesTest, TheCopyHasTheTargetsModeAndGroupBeforeAByteIsWritten) {
    ScratchFolder folder;
    const mode_t mask = ::umask(022);
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* name;
        int mode; // -1: no file yet
        gid_t group;
    };
    const Case cases[] = {
        {"private.wav", 0600, root ? hostile::Nobody : ::getegid()},
        {"group.wav", 0640, ::getegid()},
        {"shared.wav", 0644, ::getegid()},
        {"new.wav", -1, ::getegid()},
    };
    for (const Case& c : cases) {
        const std::string path = folder / c.name;
        if (c.mode >= 0) {
            WriteBytes(path, "old");
            ASSERT_EQ(::chmod(path.c_str(), static_cast<mode_t>(c.mode)), 0);
            ASSERT_EQ(::chown(path.c_str(), static_cast<uid_t>(-1), c.group), 0);
        }
        ReplacingFile file(path);
        ASSERT_GE(file.Descriptor(), 0) << file.Error();
        struct stat copy {};
        ASSERT_EQ(::fstat(file.Descriptor(), &copy), 0);
        EXPECT_EQ(copy.st_size, 0) << c.name;
        EXPECT_EQ(copy.st_mode & 07777, c.mode >= 0 ? static_cast<mode_t>(c.mode) : 0644u)
            << c.name << ": " << std::oct << (copy.st_mode & 07777);
        EXPECT_EQ(copy.st_gid, c.group) << c.name;
    }
    ::umask(mask);
}

} // namespace
} // namespace tolvane
