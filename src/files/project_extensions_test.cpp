/*
 * Tests the extension lines through whole projects: FormatProject writes the fixed 18 lines plus
 * the extension text, and ParseProject reads them back. PlainSong uses no extension, and MixedSong
 * sets values on every mix field and two velocities. The tests check that defaults write nothing,
 * that mixed, swung and kept-line songs come back equal and export the same text, and that a bad
 * line gives defaults plus exactly one warning naming its line. They also cover the kept-line
 * limit and the cut after the last line read.
 */
#include "files/project_extensions.h"
#include "files/project_file.h"

#include "test_support/note_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvane {
namespace {

using testing_notes::SongWith;

// Passed as the second argument of every ParseProject call here.
constexpr int CurrentTempo = 95;

// Two notes on track 1 and one on track 7, all at the default velocity and mix.
Song PlainSong() {
    // Each group reads as track, start step, number of steps, row and instrument, as the velocity
    // tests below bear out: track 1 holds notes at steps 4 to 6 and at step 10.
    return SongWith({{1, 4, 3, 60, 0}, {1, 10, 1, 62, 0}, {7, 0, 2, 30, 129}});
}

Song MixedSong() {
    Song song = PlainSong();
    song.Mix[0].Volume = 90;
    song.Mix[2].Pan = 20;
    song.Mix[7].Pan = 127;
    song.Mix[3].Mute = true;
    song.Mix[5].Solo = true;
    song.Mix[6].Solo = true;
    // Every cell of the note gets the velocity, because reading spreads the start's velocity; the
    // song must already have that form to compare equal after a round trip.
    for (int s = 4; s <= 6; ++s) {
        song.VelGrid[1][s] = 40;
    }
    song.VelGrid[7][0] = song.VelGrid[7][1] = 1;
    return song;
}

std::string LinesAfterTheEighteenth(const std::string& text) {
    // Skips 18 CR LF pairs and returns the rest of the text.
    std::size_t at = 0;
    for (int line = 0; line < 18; ++line) {
        at = text.find("\r\n", at) + 2;
    }
    return text.substr(at);
}

LoadResult ParseWithLines(const Song& song, const std::string& lines) {
    return ParseProject(FormatProject(song) + lines, CurrentTempo);
}

TEST(ProjectExtensionsTest, DefaultsWriteNothing) {
    Song song = PlainSong();
    // A mix set explicitly to its defaults of volume 100, pan 64, not muted and not soloed still
    // writes nothing.
    song.Mix[4] = TrackMix{100, 64, false, false};
    EXPECT_EQ(FormatExtensionLines(song), "");
    EXPECT_EQ(LinesAfterTheEighteenth(FormatProject(song)), "");
}

TEST(ProjectExtensionsTest, TheLinesOfAMixedSongFollowTheEighteenThatStayAsTheyWere) {
    const Song song = MixedSong();
    const std::string text = FormatProject(song);
    // Takes the extension text off the end; what remains must equal the plain song's project, so
    // the mix and velocities never change the fixed 18 lines.
    EXPECT_EQ(text.substr(0, text.size() - FormatExtensionLines(song).size()),
              FormatProject(PlainSong()));
    // Only the start step of each changed note is written; track 1's note at step 10 keeps 127 and
    // is left out.
    EXPECT_EQ(LinesAfterTheEighteenth(text), "volume=90,100,100,100,100,100,100,100\r\n"
                                             "pan=64,64,20,64,64,64,64,127\r\n"
                                             "mute=0,0,0,1,0,0,0,0\r\n"
                                             "solo=0,0,0,0,0,1,1,0\r\n"
                                             "velocity2=4:40\r\n"
                                             "velocity8=0:1\r\n");
}

TEST(ProjectExtensionsTest, AMixedSongComesBackWhole) {
    Song song = MixedSong();
    // The kept lines include a digit in a name, an empty value and a second '='.
    song.KeptLines = {"accent=3,4:60", "zz9=", "later=a,b=c"};
    const LoadResult back = ParseProject(FormatProject(song), CurrentTempo);
    ASSERT_TRUE(back.song) << back.error;
    EXPECT_EQ(*back.song, song);
    EXPECT_FALSE(back.repairs.Any()) << DescribeRepairs("song.mia", back.repairs);
    EXPECT_EQ(FormatProject(*back.song), FormatProject(song));
}

// A straight song writes no swing line; any other swing is one line after the mix, read back as it
// was.
TEST(ProjectExtensionsTest, SwingIsALineOfItsOwnWhenTheSongIsNotStraight) {
    Song song = MixedSong();
    // The swing line goes between the mix lines and the first velocity line.
    ASSERT_EQ(song.Swing, DefaultSwing);
    const std::string straight = FormatProject(song);
    EXPECT_EQ(straight.find("swing"), std::string::npos);
    for (const int swing : {51, 66, 75}) {
        song.Swing = swing;
        const std::string text = FormatProject(song);
        EXPECT_EQ(text, straight.substr(0, straight.find("velocity2")) +
                            "swing=" + std::to_string(swing) + "\r\n" +
                            straight.substr(straight.find("velocity2")));
        const LoadResult back = ParseProject(text, CurrentTempo);
        ASSERT_TRUE(back.song) << back.error;
        EXPECT_FALSE(back.repairs.Any()) << DescribeRepairs("song.mia", back.repairs);
        EXPECT_EQ(*back.song, song);
        EXPECT_EQ(FormatProject(*back.song), text);
    }
}

struct BadSwingCase {
    const char* line;
    const char* warning;
    int swing;
};

TEST(ProjectExtensionsTest, ABadSwingIsStraightOrItsFirstValueWithAWarning) {
    // Each bad value leaves the swing at 50, except "60,70", which keeps its first value; "x,70"
    // reports two problems.
    const BadSwingCase cases[] = {
        {"swing=49", "value 1 \"49\" is not a whole number from 50 to 75; 50 is used", 50},
        {"swing=76", "value 1 \"76\" is not a whole number from 50 to 75; 50 is used", 50},
        {"swing=-60", "value 1 \"-60\" is not a whole number from 50 to 75; 50 is used", 50},
        {"swing=6x", "value 1 \"6x\" is not a whole number from 50 to 75; 50 is used", 50},
        {"swing=", "value 1 \"\" is not a whole number from 50 to 75; 50 is used", 50},
        {"swing=60,70", "it holds 2 values instead of 1; those after the first were left out", 60},
        {"swing=x,70",
         "it holds 2 values instead of 1; those after the first were left out (and 1 more)", 50},
    };
    for (const BadSwingCase& c : cases) {
        const LoadResult back = ParseWithLines(PlainSong(), std::string(c.line) + "\r\n");
        ASSERT_TRUE(back.song) << back.error;
        EXPECT_EQ(back.song->NoteGrid, PlainSong().NoteGrid) << c.line;
        EXPECT_EQ(back.song->Swing, c.swing) << c.line;
        EXPECT_EQ(back.repairs.extensionLines,
                  std::vector<std::string>{std::string("line 19 (swing): ") + c.warning})
            << c.line;
    }
}

TEST(ProjectExtensionsTest, UnknownLinesAreKeptInTheirOrderAfterTheKnownOnes) {
    // The known volume line is parsed and not kept; on export it goes before the kept lines,
    // whatever order they were read in.
    const LoadResult back =
        ParseWithLines(PlainSong(), "accent=2\r\nvolume=1,2,3,4,5,6,7,8\r\ntransport=7\r\n");
    ASSERT_TRUE(back.song) << back.error;
    EXPECT_EQ(back.song->KeptLines, (std::vector<std::string>{"accent=2", "transport=7"}));
    EXPECT_EQ(LinesAfterTheEighteenth(FormatProject(*back.song)),
              "volume=1,2,3,4,5,6,7,8\r\naccent=2\r\ntransport=7\r\n");
}

TEST(ProjectExtensionsTest, EveryCellOfANoteTakesTheVelocityOfItsStart) {
    // A bare LF ending is read too. The slice below covers steps 3 to 11: the notes start at 4 and
    // at 10, and step 3 and steps 7 to 9 are outside them.
    const LoadResult back = ParseWithLines(PlainSong(), "velocity2=4:33,10:34\n");
    ASSERT_TRUE(back.song) << back.error;
    const auto& velocities = back.song->VelGrid[1];
    EXPECT_EQ(std::vector<int>(velocities.begin() + 3, velocities.begin() + 12),
              (std::vector<int>{127, 33, 33, 33, 127, 127, 127, 34, 127}));
}

struct BadLineCase {
    const char* name;
    const char* lines;
    const char* warning; // the whole message of the one warning
    TrackMix track2;     // what track 2 (index 1) ends up with
    int velocityAtStep4; // of track 2's first note
};

// Lets gtest print a case by its name.
void PrintTo(const BadLineCase& c, std::ostream* os) {
    *os << c.name;
}

class BadExtensionLineTest : public testing::TestWithParam<BadLineCase> {};

// Each bad value gives its default and a warning naming its line; nothing else is lost: the notes,
// the good values and the lines around it stay.
TEST_P(BadExtensionLineTest, GivesTheDefaultAndAWarningNamingTheLine) {
    const BadLineCase& c = GetParam();
    const LoadResult back =
        ParseWithLines(PlainSong(), std::string("solo=0,0,0,0,0,0,0,1\r\n") + c.lines);
    ASSERT_TRUE(back.song) << back.error;
    EXPECT_EQ(back.song->NoteGrid, PlainSong().NoteGrid);
    EXPECT_TRUE(back.song->Mix[7].Solo);
    EXPECT_EQ(back.song->Mix[1], c.track2);
    EXPECT_EQ(back.song->VelGrid[1][4], c.velocityAtStep4);
    EXPECT_EQ(back.repairs.extensionLines, std::vector<std::string>{c.warning});
    EXPECT_NE(DescribeRepairs("song.mia", back.repairs).find(c.warning), std::string::npos);
}

// TooManyValues still gives track 2 the value 2, TooFewValues mutes track 2, SoloOfTwo ignores the
// whole repeated line, and a bad pair keeps the good pair beside it.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadExtensionLineTest,
    testing::Values(
        BadLineCase{"VolumeOutOfRange",
                    "volume=5,128,5,5,5,5,5,5\r\n",
                    "line 20 (volume): value 2 \"128\" is not a whole number from 0 to 127; 100 "
                    "is used",
                    {100, 64, false, false},
                    127},
        BadLineCase{"PanNotANumber",
                    "pan=1,x,3,4,5,6,7,-2\r\n",
                    "line 20 (pan): value 2 \"x\" is not a whole number from 0 to 127; 64 is used "
                    "(and 1 more)",
                    {100, 64, false, false},
                    127},
        BadLineCase{"TooFewValues",
                    "mute=1,1\r\n",
                    "line 20 (mute): it holds 2 values instead of 8; the missing ones keep their "
                    "defaults",
                    {100, 64, true, false},
                    127},
        BadLineCase{"TooManyValues",
                    "volume=1,2,3,4,5,6,7,8,9\r\n",
                    "line 20 (volume): it holds 9 values instead of 8; those after the 8th were "
                    "left out",
                    {2, 64, false, false},
                    127},
        BadLineCase{"SoloOfTwo",
                    "solo=0,2,0,0,0,0,0,0\r\n",
                    "line 20 (solo): \"solo\" came before; this line was left out",
                    {100, 64, false, false},
                    127},
        BadLineCase{"VelocityWithoutANote",
                    "velocity2=4:50,5:60\r\n",
                    "line 20 (velocity2): value 2 \"5:60\": no note starts at step 5; it was left "
                    "out",
                    {100, 64, false, false},
                    50},
        BadLineCase{"VelocityZero",
                    "velocity2=4:0\r\n",
                    "line 20 (velocity2): value 1 \"4:0\": the velocity is not 1 to 127; 127 is "
                    "used",
                    {100, 64, false, false},
                    127},
        BadLineCase{"VelocityMalformed",
                    "velocity2=4:50:1,10:3\r\n",
                    "line 20 (velocity2): value 1 \"4:50:1\" is not step:velocity; it was left "
                    "out",
                    {100, 64, false, false},
                    127},
        BadLineCase{"VelocityStepOutsideTheGrid",
                    "velocity2=1001:5,4:90\r\n",
                    "line 20 (velocity2): value 1 \"1001:5\": no note starts at step 1001; it "
                    "was left out",
                    {100, 64, false, false},
                    90},
        BadLineCase{"NotAnExtensionLine",
                    "Volume=1,2\r\n",
                    "line 20 \"Volume=1,2\" is not an extension line (name=values); it was left "
                    "out",
                    {100, 64, false, false},
                    127}),
    [](const testing::TestParamInfo<BadLineCase>& p) { return p.param.name; });

TEST(ProjectExtensionsTest, BlankLinesAreSkippedAndKeptLinesHaveALimit) {
    // The leading blank lines add no warning; then MaxKeptLines + 3 unknown names follow, so name0
    // to name99 are kept and 3 are counted.
    std::string lines = "\r\n   \r\n";
    for (std::size_t i = 0; i < MaxKeptLines + 3; ++i) {
        lines += "name" + std::to_string(i) + "=1\r\n";
    }
    const LoadResult back = ParseWithLines(PlainSong(), lines);
    ASSERT_TRUE(back.song) << back.error;
    EXPECT_EQ(back.song->KeptLines.size(), MaxKeptLines);
    EXPECT_EQ(back.song->KeptLines.back(), "name99=1");
    EXPECT_EQ(back.repairs.extensionLines,
              std::vector<std::string>{"3 lines of names this version does not know after the "
                                       "first 100 were left out"});
}

TEST(ProjectExtensionsTest, TextFarAfterTheLastLineIsLeftOutWithAWarning) {
    const LoadResult back =
        ParseWithLines(PlainSong(), "volume=9,9,9,9,9,9,9,9\r\n" + std::string(500, '\n') + "x=1");
    ASSERT_TRUE(back.song) << back.error;
    EXPECT_EQ(back.song->Mix[7].Volume, 9);
    EXPECT_TRUE(back.song->KeptLines.empty());
    EXPECT_EQ(back.repairs.extensionLines,
              std::vector<std::string>{"the lines after line 146 were left out"});
}

} // namespace
} // namespace tolvane
