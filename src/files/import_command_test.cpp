/*
 * Drives the headless import end to end. RunImportCommand runs on MIDI files written into a
 * scratch folder or taken from the corpus, and the tests check the exit status, the text on each
 * stream and the written project. ParseImportArguments is checked on tables of words. Each failing
 * case expects exactly one error line and nothing on the report stream, with status 1 for an
 * unreadable input and 2 for an unwritable output.
 */
#include "files/import_command.h"

#include "files/midi_export.h"
#include "files/project_file.h"
#include "test_support/note_fixtures.h"
#include "test_support/scratch_folder.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace tolvane {
namespace {

TEST(ImportCommandTest, WritesTheProjectAndPrintsTheReport) {
    ScratchFolder folder;
    WriteBytes(folder / "song.mid", Golden("one-note-track0-row67-steps0-3.mid"));
    std::ostringstream report;
    std::ostringstream err;
    EXPECT_EQ(RunImportCommand({folder / "song.mid", folder / "out.mia", {}}, report, err), 0);
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(report.str(), "Imported 1 of 1 note on 1 track at 120 BPM.\n");
    const LoadResult loaded = LoadProject(folder / "out.mia", 33);
    ASSERT_TRUE(loaded.song);
    EXPECT_TRUE(*loaded.song == testing_notes::SongWith({{0, 0, 4, 67, 0}}));
    EXPECT_EQ(folder.Names().size(), 2u) << "no temporary file left";
}

TEST(ImportCommandTest, FailuresGiveOneLineAndAStatusAndKeepTheOldFile) {
    ScratchFolder folder;
    WriteBytes(folder / "song.mid", Golden("empty-song.mid"));
    // The length is passed explicitly because the literal holds NUL bytes. The header declares
    // format 2, which the importer refuses with the message below.
    WriteBytes(folder / "format2.mid", std::string("MThd\0\0\0\6\0\2\0\0\0\x60", 14));
    WriteBytes(folder / "old.mia", "old");
    struct Case {
        std::string in;
        std::string out;
        int status;
        std::string message;
    };
    // The third case imports successfully but writes into a folder that does not exist, giving
    // status 2. The first two fail on the input before any write is tried.
    const Case cases[] = {
        {folder / "none.mid", folder / "old.mia", 1,
         "tolvane-corlune: cannot import " + (folder / "none.mid") +
             ": No such file or directory\n"},
        {folder / "format2.mid", folder / "old.mia", 1,
         "tolvane-corlune: cannot import " + (folder / "format2.mid") +
             ": the file is of format 2, a set of independent sequences; only formats 0 and 1 "
             "can be imported\n"},
        {folder / "song.mid", folder / "no/out.mia", 2,
         "tolvane-corlune: cannot write " + (folder / "no/out.mia") +
             ": No such file or directory\n"},
    };
    for (const Case& c : cases) {
        std::ostringstream report;
        std::ostringstream err;
        EXPECT_EQ(RunImportCommand({c.in, c.out, {}}, report, err), c.status) << c.message;
        EXPECT_EQ(err.str(), c.message);
        EXPECT_EQ(report.str(), "");
    }
    // The two failed imports aimed at old.mia left its content as it was.
    EXPECT_EQ(ReadBytes(folder / "old.mia"), "old");
}

// A case with no bar and an empty error expects ShowUsage, which tells the three outcomes apart:
// parsed arguments, a refusal with its message, or the usage. The table pins the bounds (1000000
// accepted, 0 and 1000001 refused), the option placed before or between the files, a missing
// value, a repeated option, and "--from" as an unknown option.
TEST(ImportCommandTest, TheWordsAfterTheCommand) {
    struct Case {
        std::vector<std::string> words;
        std::optional<int> fromBar; // none: refused
        std::string error;          // empty with no bar: the usage
    };
    const Case cases[] = {
        {{"in.mid", "out.mia"}, 1, ""},
        {{"in.mid", "out.mia", "--from-bar", "5"}, 5, ""},
        {{"--from-bar", "1000000", "in.mid", "out.mia"}, 1'000'000, ""},
        {{"in.mid", "--from-bar", "12", "out.mia"}, 12, ""},
        {{"in.mid"}, std::nullopt, ""},
        {{"in.mid", "out.mia", "more"}, std::nullopt, ""},
        {{"in.mid", "out.mia", "--from"}, std::nullopt, ""},
        {{"in.mid", "out.mia", "--from-bar", "0"},
         std::nullopt,
         "--from-bar wants a bar number from 1 to 1000000, not \"0\""},
        {{"in.mid", "out.mia", "--from-bar", "+3"},
         std::nullopt,
         "--from-bar wants a bar number from 1 to 1000000, not \"+3\""},
        {{"in.mid", "out.mia", "--from-bar", "1000001"},
         std::nullopt,
         "--from-bar wants a bar number from 1 to 1000000, not \"1000001\""},
        {{"in.mid", "out.mia", "--from-bar"},
         std::nullopt,
         "--from-bar wants a bar number from 1 to 1000000, not \"\""},
        {{"in.mid", "out.mia", "--from-bar", "2", "--from-bar", "3"},
         std::nullopt,
         "--from-bar is given twice"},
    };
    for (const Case& c : cases) {
        const ParsedImportArguments parsed = ParseImportArguments(c.words);
        SCOPED_TRACE(testing::PrintToString(c.words));
        // ASSERT ends the case when acceptance disagrees, before *c.fromBar is read for a refused
        // case.
        ASSERT_EQ(parsed.Arguments.has_value(), c.fromBar.has_value());
        if (parsed.Arguments) {
            EXPECT_EQ(parsed.Arguments->In, "in.mid");
            EXPECT_EQ(parsed.Arguments->Out, "out.mia");
            EXPECT_EQ(parsed.Arguments->Options.FromBar, *c.fromBar);
        }
        EXPECT_EQ(parsed.Error, c.error);
        EXPECT_EQ(parsed.ShowUsage, !c.fromBar && c.error.empty());
    }
}

// Files written by write_corpus.py beside them, one for each rule of reading and laying out.
TEST(ImportCommandTest, TheCorpusOfTheImportsRules) {
    struct Case {
        const char* file;
        int fromBar;
        std::string report;
    };
    // The long song appears twice. At bar 1, 334 + 146 = 480 notes, with the tail cut off at the
    // end of the board. At bar 50, 284 + 196 = 480, with no cut line and the notes before the bar
    // left out instead.
    const Case cases[] = {
        {"stray-system-bytes.mid", 1,
         "Imported 8 of 8 notes on 1 track at 120 BPM.\n"
         "Skipped: 9 stray system bytes.\n"},
        {"real-time-byte-in-running-status.mid", 1,
         "Imported 2 of 2 notes on 1 track at 120 BPM.\n"
         "Skipped: 2 stray system bytes.\n"},
        {"clipped-values-above-127.mid", 1,
         "Imported 7 of 7 notes on 1 track at 120 BPM.\n"
         "Kept as track volume and pan: 2 controller events.\n"
         "Clipped: 1 note value, 2 controller values, 1 pitch bend value above 127.\n"
         "Not kept: 1 pitch bend.\n"},
        {"credit-chunks-before-and-between-parts.mid", 1,
         "Imported 96 of 96 notes on 3 tracks at 100 BPM.\n"
         "Moved to the step grid: 32 notes.\n"},
        {"ten-parts.mid", 1,
         "Imported 40 of 40 notes on 8 tracks at 120 BPM.\n"
         "By part:\n"
         "Part 9 (no track of its own): 4 of 4 notes, on track 2.\n"
         "Part 10 (no track of its own): 4 of 4 notes, on track 1.\n"},
        {"long-song-in-3-4.mid", 1,
         "Imported 334 of 480 notes on 2 tracks at 111 BPM.\n"
         "Cut at 2:15, the end of the board: 2 notes.\n"
         "Left out: 146 notes after 2:15, the end of the board.\n"
         "By part:\n"
         "Melody (track 1): 250 of 360 notes; 110 came after 2:15.\n"
         "Bass (track 2): 84 of 120 notes; 36 came after 2:15.\n"},
        {"long-song-in-3-4.mid", 50,
         "Imported 284 of 480 notes on 2 tracks at 111 BPM from bar 50.\n"
         "Left out: 196 notes before bar 50.\n"
         "By part:\n"
         "Melody (track 1): 213 of 360 notes; 147 came before bar 50.\n"
         "Bass (track 2): 71 of 120 notes; 49 came before bar 50.\n"},
    };
    // One folder serves every case, and each run replaces out.mia.
    ScratchFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::ostringstream report;
        std::ostringstream err;
        // Inputs come from the corpus under TOLVANE_GOLDEN_DIR rather than from the scratch
        // folder.
        const std::string in = std::string(TOLVANE_GOLDEN_DIR) + "/midi-import/" + c.file;
        EXPECT_EQ(RunImportCommand({in, folder / "out.mia", {c.fromBar}}, report, err), 0);
        EXPECT_EQ(err.str(), "");
        EXPECT_EQ(report.str(), c.report);
    }
}

} // namespace
} // namespace tolvane
