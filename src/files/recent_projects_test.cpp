#include "files/recent_projects.h"

#include "test_support/hostile_targets.h"
#include "test_support/scratch_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace tolvane {
namespace {

using Paths = std::vector<std::string>;

std::string Contents(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(RecentProjectsTest, NewestFirstEachOnceAtMostEightKeptInTheFile) {
    const ScratchFolder folder;
    const std::string file = folder / "config/recent"; // the folder is made when needed
    RecentProjects recent(file);
    EXPECT_TRUE(recent.Load().empty());
    const struct {
        const char* what;
        std::function<WriteResult()> act;
        Paths expected;
    } steps[] = {
        {"open a", [&] { return recent.Add("/m/a.mia"); }, {"/m/a.mia"}},
        {"save b", [&] { return recent.Add("/m/b.mia"); }, {"/m/b.mia", "/m/a.mia"}},
        {"open a again", [&] { return recent.Add("/m/a.mia"); }, {"/m/a.mia", "/m/b.mia"}},
        {"seven more",
         [&] {
             for (const char* name : {"c", "d", "e", "f", "g", "h", "i"}) {
                 recent.Add(std::string("/m/") + name + ".mia");
             }
             return WriteResult{true, {}};
         },
         {"/m/i.mia", "/m/h.mia", "/m/g.mia", "/m/f.mia", "/m/e.mia", "/m/d.mia", "/m/c.mia",
          "/m/a.mia"}},
        {"remove one",
         [&] { return recent.Remove("/m/e.mia"); },
         {"/m/i.mia", "/m/h.mia", "/m/g.mia", "/m/f.mia", "/m/d.mia", "/m/c.mia", "/m/a.mia"}},
        {"a name with a line break is not listed",
         [&] { return recent.Add("/m/x\ny.mia"); },
         {"/m/i.mia", "/m/h.mia", "/m/g.mia", "/m/f.mia", "/m/d.mia", "/m/c.mia", "/m/a.mia"}},
        {"clear", [&] { return recent.Clear(); }, {}},
    };
    for (const auto& step : steps) {
        EXPECT_TRUE(step.act()) << step.what;
        EXPECT_EQ(recent.Paths(), step.expected) << step.what;
        // Another session reading the file sees the same list.
        EXPECT_EQ(RecentProjects(file).Load(), step.expected) << step.what;
    }
    EXPECT_EQ(Contents(file), "");
}

TEST(RecentProjectsTest, EachChangeKeepsWhatAnotherSessionAddedMeanwhile) {
    const ScratchFolder folder;
    RecentProjects mine(folder / "recent");
    RecentProjects other(folder / "recent");
    mine.Add("/m/a.mia");
    other.Add("/m/b.mia");
    mine.Add("/m/c.mia");
    EXPECT_EQ(mine.Paths(), (Paths{"/m/c.mia", "/m/b.mia", "/m/a.mia"}));
    EXPECT_EQ(Contents(folder / "recent"), "/m/c.mia\n/m/b.mia\n/m/a.mia\n");
}

TEST(RecentProjectsTest, AnEditedFileIsReadLeniently) {
    const ScratchFolder folder;
    const std::string file = folder / "recent";
    std::ofstream(file, std::ios::binary)
        << "/m/a.mia\r\n\n/m/b.mia\n/m/a.mia\n/m/1\n/m/2\n/m/3\n/m/4\n/m/5\n/m/6\n/m/7\n";
    EXPECT_EQ(RecentProjects(file).Load(),
              (Paths{"/m/a.mia", "/m/b.mia", "/m/1", "/m/2", "/m/3", "/m/4", "/m/5", "/m/6"}));
}

// Only the start of the file is read (64 KiB) and only its complete lines; a line that is no
// absolute path of one line of printable text is skipped, and eight are listed at most.
TEST(RecentProjectsTest, OnlyTheStartIsReadAndBadLinesAreSkipped) {
    const ScratchFolder folder;
    const std::string file = folder / "recent";
    std::string text = "/m/a.mia\nrelative.mia\n/m/tab\t.mia\n/m/b.mia\n/m/" +
                       std::string(5000, 'L') + ".mia\n/m/\x7f.mia\n/m/c.mia\n";
    text += std::string(64 * 1024 - text.size() - 6, 'x') + '\n'; // a line of no path
    text += "/m/cut.mia\n/m/late.mia\n"; // "/m/cu" is all of it within the first 64 KiB
    std::ofstream(file, std::ios::binary) << text;
    EXPECT_EQ(RecentProjects(file).Load(), (Paths{"/m/a.mia", "/m/b.mia", "/m/c.mia"}));
}

// A list that is no regular file (a pipe that nobody writes, or one that never ends such as
// /dev/zero), or a huge one without a line break, is an empty list, read at once and in little
// memory; a change to it is refused or written in place, never waited on. Each case runs in a
// child process that reports how many paths it listed and what the change gave.
TEST(RecentProjectsTest, APipeADeviceOrAHugeFileWithoutLinesIsAnEmptyList) {
    const ScratchFolder folder;
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", folder / "zero");
    std::ofstream(folder / "huge").close();
    ASSERT_EQ(::truncate((folder / "huge").c_str(), 1LL << 30), 0);
    std::filesystem::create_directory(folder / "folder");
    const struct {
        const char* name;
        const char* report;
    } cases[] = {
        {"pipe", "0, failed"}, // nobody reads the pipe
        {"zero", "0, ok"},     // written in place, as any device is
        {"huge", "0, ok"},     // replaced by the new list
        {"folder", "0, failed"},
    };
    for (const auto& c : cases) {
        const std::string file = folder / c.name;
        const std::string report = hostile::InChild(
            [&file] {
                RecentProjects recent(file);
                const std::size_t listed = recent.Load().size();
                return std::to_string(listed) + (recent.Add("/m/a.mia") ? ", ok" : ", failed");
            },
            20, 256);
        EXPECT_EQ(report, c.report) << c.name;
    }
}

TEST(RecentProjectsTest, AFileThatCannotBeWrittenSaysWhy) {
    const ScratchFolder folder;
    std::ofstream(folder / "blocker") << "a file where the folder should be";
    RecentProjects recent(folder / "blocker/recent");
    const WriteResult written = recent.Add("/m/a.mia");
    EXPECT_FALSE(written);
    EXPECT_FALSE(written.Error.empty());
    EXPECT_EQ(recent.Paths(), Paths{"/m/a.mia"}) << "the session keeps its list";
}

} // namespace
} // namespace tolvane
