// The range that Loop Play repeats, and the words of the headless play command.

#include "playback/loop_play.h"
#include "playback/play_arguments.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tolvane {
namespace {

// The first three fields are the two selection ends and the start position. Only a complete
// selection counts: {3, -1} falls back to start 2 through 12. Start 1200 is held to 1000, which is
// not after song end 1000, so it gives 1000..1000. Start 13 after end 12 gives none. The count
// field is 0 in every expected range.
TEST(LoopPlayRangeTest, SelectionOrElseStartPositionToSongEnd) {
    const struct {
        int selFirst, selLast, insertPos, songEnd;
        std::optional<LoopRange> range;
    } cases[] = {
        {-1, -1, 0, 12, LoopRange{0, 12, 0}},   // no selection: start position to song end
        {-1, -1, 12, 12, LoopRange{12, 12, 0}}, // the last step alone
        {-1, -1, 13, 12, std::nullopt},         // after the song: a plain play
        {-1, -1, 0, 0, LoopRange{0, 0, 0}},     // an empty song: step 0
        {4, 9, 0, 12, LoopRange{4, 9, 0}},      // a complete selection wins
        {20, 30, 0, 12, LoopRange{20, 30, 0}},  // also past the song's end
        {5, 5, 7, 12, LoopRange{5, 5, 0}},
        {3, -1, 2, 12, LoopRange{2, 12, 0}}, // a selection still being made does not count
        {990, 1005, 0, 12, LoopRange{990, 1000, 0}},
        {-1, -1, 1200, 1000, LoopRange{1000, 1000, 0}}, // held to the grid
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LoopPlayRange(c.selFirst, c.selLast, c.insertPos, c.songEnd), c.range)
            << c.selFirst << ".." << c.selLast << " from " << c.insertPos;
    }
}

// The expected fields are song, device, loop, metronome and swing, with defaults 0, none, false
// and none. "--times N" fills the loop range's third field: "--loop 4 9 --times 3" gives {4, 9,
// 3}.
TEST(PlayArgumentsTest, TheOptionsAfterTheSongInAnyOrder) {
    const struct {
        std::vector<std::string> words;
        PlayArguments expected;
    } cases[] = {
        {{"a.mia"}, {"a.mia", 0, std::nullopt, false, std::nullopt}},
        {{"a.mia", "--device", "2"}, {"a.mia", 2, std::nullopt, false, std::nullopt}},
        {{"a.mia", "--loop", "4", "9", "--times", "3"},
         {"a.mia", 0, LoopRange{4, 9, 3}, false, std::nullopt}},
        {{"a.mia", "--times", "1", "--device", "1", "--loop", "0", "1000"},
         {"a.mia", 1, LoopRange{0, 1000, 1}, false, std::nullopt}},
        {{"a.mia", "--loop", "7", "7", "--times", "20"},
         {"a.mia", 0, LoopRange{7, 7, 20}, false, std::nullopt}},
        {{"a.mia", "--metronome"}, {"a.mia", 0, std::nullopt, true, std::nullopt}},
        {{"a.mia", "--swing", "66", "--device", "1", "--metronome"},
         {"a.mia", 1, std::nullopt, true, 66}},
        {{"a.mia", "--swing", "50"}, {"a.mia", 0, std::nullopt, false, 50}},
        {{"a.mia", "--metronome", "--loop", "0", "15", "--swing", "75", "--times", "2"},
         {"a.mia", 0, LoopRange{0, 15, 2}, true, 75}},
    };
    // Every accepted case must also carry no error and no usage request.
    for (const auto& c : cases) {
        const ParsedPlayArguments parsed = ParsePlayArguments(c.words);
        ASSERT_TRUE(parsed.Arguments) << c.words.size() << ": " << parsed.Error;
        EXPECT_EQ(*parsed.Arguments, c.expected);
        EXPECT_TRUE(parsed.Error.empty());
        EXPECT_FALSE(parsed.ShowUsage);
    }
}

// An empty expected error means the usage is shown instead. That happens with no words, an unknown
// option, a stray word after the song, or a word after "--metronome". "--loop" and "--times" each
// need the other. "+2" and a 20-digit device number are refused like any non-number. Swing accepts
// 50 to 75, both included.
TEST(PlayArgumentsTest, AnythingElseIsRefusedWithItsReason) {
    const struct {
        std::vector<std::string> words;
        std::string error; // empty: the usage
    } cases[] = {
        {{}, ""},
        {{"a.mia", "--loud", "1"}, ""},
        {{"a.mia", "4"}, ""},
        {{"a.mia", "--loop", "4", "9"},
         "--loop FROM TO wants --times N: how often to play the steps"},
        {{"a.mia", "--times", "2"}, "--times N goes with --loop FROM TO"},
        {{"a.mia", "--loop", "9", "4", "--times", "2"},
         "--loop 9 4: the first step comes after the last"},
        {{"a.mia", "--loop", "0", "1001", "--times", "2"},
         "--loop wants step numbers from 0 to 1000, not \"1001\""},
        {{"a.mia", "--loop", "-1", "3", "--times", "2"},
         "--loop wants step numbers from 0 to 1000, not \"-1\""},
        {{"a.mia", "--loop", "x", "3", "--times", "2"},
         "--loop wants step numbers from 0 to 1000, not \"x\""},
        {{"a.mia", "--loop", "2.5", "3", "--times", "2"},
         "--loop wants step numbers from 0 to 1000, not \"2.5\""},
        {{"a.mia", "--loop", "3"}, "--loop wants two step numbers, FROM and TO, from 0 to 1000"},
        {{"a.mia", "--loop", "1", "3", "--times", "0"},
         "--times wants a whole number from 1, not \"0\""},
        {{"a.mia", "--loop", "1", "3", "--times", "+2"},
         "--times wants a whole number from 1, not \"+2\""},
        {{"a.mia", "--loop", "1", "3", "--times"}, "--times wants a number after it"},
        {{"a.mia", "--loop", "1", "3", "--loop", "1", "3", "--times", "2"},
         "--loop is given twice"},
        {{"a.mia", "--device", "abc"}, "--device wants a device number, 0 or more, not \"abc\""},
        {{"a.mia", "--device", "99999999999999999999"},
         "--device wants a device number, 0 or more, not \"99999999999999999999\""},
        {{"a.mia", "--device", "1", "--device", "1"}, "--device is given twice"},
        {{"a.mia", "--swing", "49"}, "--swing wants a swing from 50 to 75 (%), not \"49\""},
        {{"a.mia", "--swing", "76"}, "--swing wants a swing from 50 to 75 (%), not \"76\""},
        {{"a.mia", "--swing", "66%"}, "--swing wants a swing from 50 to 75 (%), not \"66%\""},
        {{"a.mia", "--swing"}, "--swing wants a number after it"},
        {{"a.mia", "--swing", "60", "--swing", "60"}, "--swing is given twice"},
        {{"a.mia", "--metronome", "--metronome"}, "--metronome is given twice"},
        {{"a.mia", "--metronome", "1"}, ""},
    };
    // No case yields arguments, and ShowUsage is set exactly when there is no error text.
    for (const auto& c : cases) {
        const ParsedPlayArguments parsed = ParsePlayArguments(c.words);
        EXPECT_FALSE(parsed.Arguments);
        EXPECT_EQ(parsed.Error, c.error);
        EXPECT_EQ(parsed.ShowUsage, c.error.empty()) << c.error;
    }
}

} // namespace
} // namespace tolvane
