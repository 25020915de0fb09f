/*
 * Checks which steps click and with which key. Through a sink that logs due times in milliseconds,
 * it also checks that each click's note-on and note-off land one step apart.
 */
#include "playback/metronome.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvane {
namespace {

using ::testing::ElementsAre;

TEST(ClickKeyAtTest, TheBeatsOfTheSongClickAndTheBarsAreAccented) {
    // Step 992 is 62 bars of 16, so it is accented, while 996 and 1000 fall on plain beats; -4
    // divides by 4 but is refused as negative.
    const std::pair<int, std::optional<int>> cases[] = {
        {0, 76},  {1, {}},  {2, {}},  {3, {}},  {4, 77},   {8, 77},    {12, 77},  {15, {}},
        {16, 76}, {20, 77}, {31, {}}, {32, 76}, {996, 77}, {1000, 77}, {992, 76}, {-4, {}},
    };
    for (const auto& [step, key] : cases) {
        EXPECT_EQ(ClickKeyAt(step), key) << "step " << step;
    }
}

// Writes each message as "due: bytes", the due time in milliseconds.
class DueLog : public ShortMessageSink {
public:
    void SendShortMessage(ShortMessage message) override {
        lines.push_back("untimed: " + ShortMessageHex(message));
    }
    void SendTimedMessage(ShortMessage message,
                          std::chrono::steady_clock::time_point due) override {
        lines.push_back(std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           due.time_since_epoch())
                                           .count()) +
                        ": " + ShortMessageHex(message));
    }
    std::vector<std::string> lines;
};

std::chrono::steady_clock::time_point At(int ms) {
    return std::chrono::steady_clock::time_point{} + std::chrono::milliseconds(ms);
}

// A click lasts until the next step; switched off, the metronome still ends the click it sounds.
TEST(MetronomeTest, EachClickLastsOneStepOnChannel10) {
    DueLog log;
    Metronome metronome(log);
    // With 10 ms per step, 16 is the only beat played here (20 is switched off), so one click
    // starts at 160 ms and ends when step 17 is sent at 170 ms.
    for (int step = 14; step <= 21; ++step) {
        metronome.SendStep(step, step != 20, At(step * 10));
    }
    metronome.SendStep(24, true, At(240));
    // The first SendEnd ends step 24's click at 250 ms; the second finds nothing sounding and logs
    // nothing.
    metronome.SendEnd(At(250));
    metronome.SendEnd(At(260));
    EXPECT_THAT(log.lines,
                ElementsAre("160: 99 4C 64", "170: 89 4C 00", "240: 99 4D 64", "250: 89 4D 00"));
}

} // namespace
} // namespace tolvane
