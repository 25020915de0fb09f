#include "files/atomic_file.h"

#include "test_support/hostile_targets.h"
#include "test_support/scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <functional>
#include <thread>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tolvane {
namespace {

TEST(AtomicFileTest, CreatesAndReplacesFiles) {
    ScratchFolder folder;
    const std::string path = folder / "song.mid";
    ASSERT_TRUE(WriteFileAtomically(path, std::string(5000, 'a')));
    EXPECT_EQ(ReadBytes(path), std::string(5000, 'a'));
    ASSERT_TRUE(WriteFileAtomically(path, std::string_view("short")));
    EXPECT_EQ(ReadBytes(path), "short"); // exactly the new length
    ASSERT_TRUE(WriteFileAtomically(path, std::string_view()));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"song.mid"});
}

TEST(AtomicFileTest, AnExistingFileKeepsItsPermissions) {
    ScratchFolder folder;
    const std::string path = folder / "song.mia";
    WriteBytes(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(WriteFileAtomically(path, std::string_view("new")));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// While a private song is saved, its copy in the making is never readable by others: a second
// thread watches the folder during a long write.
TEST(AtomicFileTest, TheCopyBeingWrittenIsPrivateFromTheStart) {
    ScratchFolder folder;
    const std::string path = folder / "private.mia";
    WriteBytes(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    std::atomic<bool> done{false};
    std::atomic<int> seen{0};
    std::atomic<unsigned> widestMode{0};
    std::thread watcher([&] {
        while (!done.load()) {
            for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
                struct stat info {};
                if (entry.path().filename().string().rfind(".private.mia.tmp-", 0) == 0 &&
                    ::stat(entry.path().c_str(), &info) == 0) {
                    ++seen;
                    widestMode.fetch_or(info.st_mode & 0777);
                }
            }
        }
    });
    for (int i = 0; i < 20 && seen.load() < 5; ++i) {
        ASSERT_TRUE(WriteFileAtomically(path, std::string(32u << 20, 'x')));
    }
    done.store(true);
    watcher.join();
    ASSERT_GT(seen.load(), 0) << "the copy was never seen";
    EXPECT_EQ(widestMode.load() & 077u, 0u) << std::oct << widestMode.load();
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

// A new file gets the usual mode of new files (0666 less the umask).
TEST(AtomicFileTest, ANewFileHasTheUsualMode) {
    ScratchFolder folder;
    const std::string path = folder / "new.mid";
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(WriteFileAtomically(path, std::string_view("x")));
    ::umask(mask);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
}

// In a sticky folder everybody may write to, another user's link is not followed (it could send
// the write to any file of ours); our own link, or the folder owner's, is.
TEST(AtomicFileTest, AnotherUsersLinkInASharedFolderIsNotFollowed) {
    ScratchFolder folder;
    const std::filesystem::path shared = folder.Path() / "shared";
    std::filesystem::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    WriteBytes(folder / "mine.mia", "mine");
    const std::string ours = (shared / "ours.mia").string();
    const std::string theirs = (shared / "theirs.mia").string();
    std::filesystem::create_symlink(folder.Path() / "mine.mia", ours);
    std::filesystem::create_symlink(folder.Path() / "mine.mia", theirs);
    if (::lchown(theirs.c_str(), 65534, 65534) != 0 || ::geteuid() == 65534) {
        GTEST_SKIP() << "giving a link to another user needs root";
    }
    const WriteResult refused = WriteFileAtomically(theirs, std::string_view("redirected"));
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.Error.find("another user's link"), std::string::npos) << refused.Error;
    EXPECT_EQ(ReadBytes(folder / "mine.mia"), "mine");
    ASSERT_TRUE(WriteFileAtomically(ours, std::string_view("ours")));
    EXPECT_EQ(ReadBytes(folder / "mine.mia"), "ours");
}

// A pipe with a reader and a device are written to in place, not replaced by a file.
TEST(AtomicFileTest, APipeOrADeviceIsWrittenInPlace) {
    ScratchFolder folder;
    const std::string fifo = folder / "out.mid";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    hostile::PipeReader reader(fifo); // there before the write: a pipe nobody reads is refused
    ASSERT_TRUE(WriteFileAtomically(fifo, std::string_view("through the pipe")));
    EXPECT_EQ(reader.Wait(), "through the pipe");
    struct stat info {};
    ASSERT_EQ(::lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the pipe is still there";
    EXPECT_TRUE(WriteFileAtomically("/dev/null", std::string_view("gone")));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"out.mid"});
}

// A copy a dead process left behind while saving the same file goes with the next save; a running
// process's copy and other files' copies stay.
TEST(AtomicFileTest, CopiesLeftByDeadProcessesAreRemoved) {
    ScratchFolder folder;
    const std::string ours = ".song.mia.tmp-" + std::to_string(::getppid()) + "-0";
    for (const char* name :
         {".song.mia.tmp-4194302-0", ".song.mia.tmp-4194302-3", ".other.mia.tmp-4194302-0"}) {
        WriteBytes(folder / name, "left behind");
    }
    WriteBytes(folder / ours, "a running process's");
    ASSERT_TRUE(WriteFileAtomically(folder / "song.mia", std::string_view("new")));
    std::vector<std::string> names = folder.Names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".other.mia.tmp-4194302-0", ours, "song.mia"}));
}

TEST(AtomicFileTest, WritesThroughASymbolicLink) {
    ScratchFolder folder;
    WriteBytes(folder / "real.mia", "old");
    std::filesystem::create_symlink("real.mia", folder / "link.mia");
    ASSERT_TRUE(WriteFileAtomically(folder / "link.mia", std::string_view("new")));
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.mia"));
    EXPECT_EQ(ReadBytes(folder / "real.mia"), "new");
}

TEST(AtomicFileTest, TargetsThatCannotBeWrittenGiveTheSystemReason) {
    ScratchFolder folder;
    WriteBytes(folder / "plain", "plain");
    std::filesystem::create_directory(folder / "folder");
    struct Case {
        std::string path;
        const char* reason;
    };
    const Case cases[] = {
        {folder / "missing/song.mia", "No such file or directory"},
        {folder / "plain/song.mia", "Not a directory"},
        {folder / "folder", "Is a directory"},
        {"", "No such file or directory"},
    };
    for (const Case& c : cases) {
        const WriteResult result = WriteFileAtomically(c.path, std::string_view("bytes"));
        EXPECT_FALSE(result) << c.path;
        EXPECT_EQ(result.Error, c.reason) << c.path;
    }
    EXPECT_EQ(ReadBytes(folder / "plain"), "plain");
    EXPECT_EQ(folder.Names().size(), 2u);
}

using hostile::InChild;

std::string Report(const WriteResult& result) {
    return result ? "ok" : "failed: " + result.Error;
}

// Root may write any file, so as root the write runs as the unprivileged user "nobody".
TEST(AtomicFileTest, AReadOnlyFileIsNotReplaced) {
    ScratchFolder folder;
    const std::string path = folder / "song.mia";
    WriteBytes(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0777), 0);
    const std::string report = InChild([&path] {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            return std::string("cannot become nobody");
        }
        return Report(WriteFileAtomically(path, std::string_view("new")));
    });
    EXPECT_EQ(report, "failed: Permission denied");
    EXPECT_EQ(ReadBytes(path), "old");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"song.mia"});
}

// The folder takes no new file, so no temporary copy can be made: the writable file in it stays
// as it was, and the reason names the folder.
TEST(AtomicFileTest, AFolderThatAllowsNoNewFilesIsNamedInTheReason) {
    ScratchFolder folder;
    const std::string path = folder / "song.mia";
    WriteBytes(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0555), 0);
    const auto write = [](const std::string& target) {
        return InChild([&target] {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
                return std::string("cannot become nobody");
            }
            return Report(WriteFileAtomically(target, std::string_view("new")));
        });
    };
    const std::string shown =
        "the folder \"" + folder.Path().string() + "\" does not allow new files";
    EXPECT_EQ(write(path), "failed: " + shown +
                               " (Permission denied), and a save replaces a file only by a "
                               "complete new copy beside it; the file is unchanged");
    EXPECT_EQ(write(folder / "new.mia"), "failed: " + shown + " (Permission denied)");
    ::chmod(folder.Path().c_str(), 0755);
    EXPECT_EQ(ReadBytes(path), "old");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"song.mia"});
}

// A write that fails half way (here: at the file size limit, which binds root as well) must leave
// the old file whole and no temporary file behind.
TEST(AtomicFileTest, AWriteFailingHalfWayLeavesTheOldFileWhole) {
    ScratchFolder folder;
    const std::string path = folder / "song.mid";
    const std::string old(100, 'o');
    WriteBytes(path, old);
    const std::string report = InChild([&path] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        return Report(WriteFileAtomically(path, std::string(5000, 'n')));
    });
    EXPECT_EQ(report, "failed: File too large");
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"song.mid"});
}

} // namespace
} // namespace tolvane
