#include "files/recent_projects.h"

#include "test_support/scratch_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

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
