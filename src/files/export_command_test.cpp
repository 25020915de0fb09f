/*
 * Runs the export command on project files in a scratch folder and checks its exit status, the
 * single line it writes to `err`, and the MIDI bytes against golden files.
 */
#include "files/export_command.h"

#include "test_support/scratch_folder.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tolvane {
namespace {

TEST(ExportCommandTest, ExportsAProject) {
    ScratchFolder folder;
    WriteBytes(folder / "song.mia", Golden("one-note-track0-row67-steps0-3.mia"));
    std::ostringstream err;
    EXPECT_EQ(RunExportCommand(folder / "out.mid", folder / "song.mia", err), 0);
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(ReadBytes(folder / "out.mid"), Golden("one-note-track0-row67-steps0-3.mid"));
}

TEST(ExportCommandTest, AProjectWithoutTempoExportsAt120) {
    ScratchFolder folder;
    std::string sixteenLines = Golden("empty-song.mia");
    // Cutting the empty song to its first 56 bytes keeps the sixteen lines a project needs but
    // drops its tempo; the export must still equal the full empty song's export.
    sixteenLines.resize(56);
    WriteBytes(folder / "song.mia", sixteenLines);
    std::ostringstream err;
    EXPECT_EQ(RunExportCommand(folder / "out.mid", folder / "song.mia", err), 0);
    EXPECT_EQ(ReadBytes(folder / "out.mid"), Golden("empty-song.mid"));
}

TEST(ExportCommandTest, ValuesReplacedToMakeTheSongSafeAreReported) {
    ScratchFolder folder;
    std::string text = Golden("one-note-track0-row67-steps0-3.mia");
    // Replaces the first " 120 " in the file; the repair brings 9999 down to 300, and the export
    // still succeeds with status 0.
    text.replace(text.find(" 120 "), 5, " 9999 ");
    WriteBytes(folder / "song.mia", text);
    std::ostringstream err;
    EXPECT_EQ(RunExportCommand(folder / "out.mid", folder / "song.mia", err), 0);
    EXPECT_EQ(err.str(), "tolvane-corlune: Some values in \"" + (folder / "song.mia") +
                             "\" were replaced: the tempo 9999 was set to 300.\n");
    EXPECT_TRUE(std::filesystem::exists(folder / "out.mid"));
}

TEST(ExportCommandTest, FailuresGiveOneLineAndAStatus) {
    ScratchFolder folder;
    WriteBytes(folder / "song.mia", Golden("empty-song.mia"));
    WriteBytes(folder / "short.mia", "-1\r\n0\r\n");
    WriteBytes(folder / "old.mid", "old");
    struct Case {
        std::string out;
        std::string song;
        int status;
        std::string message;
    };
    // A read failure returns before anything is written, which the check of old.mid after the loop
    // relies on; the two-line file is refused because a project needs at least 16 lines.
    const Case cases[] = {
        {folder / "old.mid", folder / "none.mia", 1,
         "tolvane-corlune: cannot read " + (folder / "none.mia") + ": No such file or directory\n"},
        {folder / "old.mid", folder / "short.mia", 1,
         "tolvane-corlune: cannot read " + (folder / "short.mia") +
             ": the file has 2 lines; a project has at least 16\n"},
        {folder / "no/out.mid", folder / "song.mia", 2,
         "tolvane-corlune: cannot write " + (folder / "no/out.mid") +
             ": No such file or directory\n"},
    };
    for (const Case& c : cases) {
        std::ostringstream err;
        EXPECT_EQ(RunExportCommand(c.out, c.song, err), c.status) << c.message;
        EXPECT_EQ(err.str(), c.message);
    }
    EXPECT_EQ(ReadBytes(folder / "old.mid"), "old");
}

} // namespace
} // namespace tolvane
