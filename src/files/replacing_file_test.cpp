/*
 * Tests ReplacingFile as seen from outside: bytes written through its descriptor stay out of the
 * target until Commit, and the committed target keeps the mode the old file had. A ReplacingFile
 * dropped without Commit is expected to leave the folder as it found it. A target that cannot be
 * opened gives a descriptor of -1 and the system's error text, and Commit then fails with that
 * same text.
 */
#include "files/replacing_file.h"

#include "test_support/scratch_folder.h"

#include <gtest/gtest.h>

#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

namespace tolvane {
namespace {

// An ASSERT inside this void helper returns from the helper only, so a short write ends the helper
// and still marks the test failed.
void Write(const ReplacingFile& file, std::string_view bytes) {
    ASSERT_EQ(::write(file.Descriptor(), bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
}

TEST(ReplacingFileTest, TheTargetChangesOnlyAtCommit) {
    ScratchFolder folder;
    const std::string path = folder / "song.wav";
    WriteBytes(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    {
        ReplacingFile file(path);
        ASSERT_GE(file.Descriptor(), 0) << file.Error();
        Write(file, "new, ");
        Write(file, "in pieces");
        // After two separate writes the target still reads "old": everything so far has gone to
        // the copy.
        EXPECT_EQ(ReadBytes(path), "old");
        EXPECT_EQ(folder.Names().size(), 2u) << "the temporary file beside it";
        ASSERT_TRUE(file.Commit());
    }
    EXPECT_EQ(ReadBytes(path), "new, in pieces");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The committed file keeps the 0640 set on the file it replaced.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"song.wav"});
}

TEST(ReplacingFileTest, AFileLeftUncommittedChangesNothingAndLeavesNothing) {
    ScratchFolder folder;
    WriteBytes(folder / "old.wav", "old");
    // An existing target and a new one are each written and then dropped at the end of the loop
    // body without Commit. old.wav must stay unchanged, and new.wav must never appear.
    for (const char* name : {"old.wav", "new.wav"}) {
        ReplacingFile file(folder / name);
        ASSERT_GE(file.Descriptor(), 0) << file.Error();
        Write(file, "abandoned");
    }
    EXPECT_EQ(ReadBytes(folder / "old.wav"), "old");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"old.wav"});
}

TEST(ReplacingFileTest, TargetsThatCannotBeWrittenGiveTheSystemReason) {
    ScratchFolder folder;
    WriteBytes(folder / "plain", "plain");
    std::filesystem::create_directory(folder / "folder");
    struct Case {
        std::string path;
        const char* reason;
    };
    // Each reason is the system's text for why the open failed: a folder that does not exist, a
    // plain file used as a folder, and a folder as the target.
    const Case cases[] = {
        {folder / "missing/song.wav", "No such file or directory"},
        {folder / "plain/song.wav", "Not a directory"},
        {folder / "folder", "Is a directory"},
        {"", "No such file or directory"},
    };
    for (const Case& c : cases) {
        ReplacingFile file(c.path);
        EXPECT_EQ(file.Descriptor(), -1) << c.path;
        EXPECT_EQ(file.Error(), c.reason) << c.path;
        // Commit on a file that never opened fails too, and reports the opening error again.
        const WriteResult result = file.Commit();
        EXPECT_FALSE(result) << c.path;
        EXPECT_EQ(result.Error, c.reason) << c.path;
    }
    // Only plain and folder remain, so no failed case left a copy behind.
    EXPECT_EQ(folder.Names().size(), 2u);
}

} // namespace
} // namespace tolvane
