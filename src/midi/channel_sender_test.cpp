/*
 * Checks ChannelSender against a Recorder sink that keeps each message together with the due time
 * it came with. The table test sets up an instrument first and clears what the set-up sent, so
 * only the note's own message is compared. The other tests cover the order of bank select and
 * program change, switching into and out of percussion, the due time carried by every send while
 * Due is set, and rows beyond the grid.
 */
#include "midi/channel_sender.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

namespace tolvane {
namespace {

using TimePoint = std::chrono::steady_clock::time_point;

// The two vectors stay in step, one entry each per send, so dues[i] belongs to messages[i].
struct Recorder : ShortMessageSink {
    std::vector<ShortMessage> messages;
    std::vector<std::optional<TimePoint>> dues; // of each message; unset for an untimed one
    void SendShortMessage(ShortMessage m) override {
        messages.push_back(m);
        dues.emplace_back();
    }
    void SendTimedMessage(ShortMessage m, TimePoint due) override {
        messages.push_back(m);
        dues.emplace_back(due);
    }
};

TEST(ChannelSenderTest, SendsTable) {
    struct Case {
        const char* what;
        int track;
        int instrument; // set up first
        bool noteOn;
        int row;
        std::vector<ShortMessage> expected; // after the set-up
    };
    // Each expected message reads from the low byte up as status, key, velocity. For example,
    // 0x7F3C92 is note-on channel 2, key 0x3C = 60 = 127 - 67, velocity 127.
    const Case cases[] = {
        {"row 67 on a program is key 60 at velocity 127", 2, 40, true, 67, {0x7F3C92}},
        {"row 67 note-off", 2, 40, false, 67, {0x003C82}},
        {"row 0 is key 127", 0, 0, true, 0, {0x7F7F90}},
        {"row 127 is key 0", 7, 0, true, 127, {0x7F0097}},
        {"percussion plays its key on channel 9", 3, 131, true, 67, {0x7F2699}},
        {"whatever the row", 3, 131, true, 5, {0x7F2699}},
        {"percussion note-off", 5, 128, false, 100, {0x002389}},
        {"last percussion sound", 1, 174, true, 0, {0x7F5199}},
    };
    for (const Case& c : cases) {
        Recorder rec;
        ChannelSender sender(rec);
        sender.MsgTrack = c.track;
        sender.SendProgram(c.instrument);
        // Clearing here leaves only the note's message; a percussion set-up sends nothing anyway.
        rec.messages.clear();
        if (c.noteOn) {
            sender.SendNoteOn(c.row);
        } else {
            sender.SendNoteOff(c.row);
        }
        EXPECT_EQ(rec.messages, c.expected) << c.what;
    }
}

TEST(ChannelSenderTest, ProgramSetUpIsBankSelectThenProgramChange) {
    Recorder rec;
    ChannelSender sender(rec);
    sender.MsgTrack = 6;
    sender.SendProgram(40);
    EXPECT_EQ(rec.messages, (std::vector<ShortMessage>{0x0000B6, 0x0020B6, 0x0028C6}));
    EXPECT_FALSE(sender.Drum[6].DrumFlag);
}

TEST(ChannelSenderTest, PercussionSetUpSendsNothingAndSwitchesBack) {
    Recorder rec;
    ChannelSender sender(rec);
    sender.MsgTrack = 1;
    sender.SendProgram(131);
    EXPECT_TRUE(rec.messages.empty());
    EXPECT_EQ(sender.Drum[1], (DrumState{true, 38}));

    sender.SendProgram(0);
    // Back on a program, the three set-up messages go to channel 1, and the next note plays on
    // channel 1 instead of the percussion key.
    EXPECT_EQ(rec.messages, (std::vector<ShortMessage>{0x0000B1, 0x0020B1, 0x0000C1}));
    EXPECT_FALSE(sender.Drum[1].DrumFlag);
    rec.messages.clear();
    sender.SendNoteOn(67);
    EXPECT_EQ(rec.messages, (std::vector<ShortMessage>{0x7F3C91}));
}

// Play sets a due time, and every send carries it until it is unset again.
TEST(ChannelSenderTest, SendsCarryTheDueTimeWhileOneIsSet) {
    Recorder rec;
    ChannelSender sender(rec);
    // Any fixed time point serves, because only its equality with what the recorder got is
    // checked.
    const TimePoint due = TimePoint{} + std::chrono::milliseconds(125);
    sender.Due = due;
    sender.SendProgram(40);
    sender.SendNoteOn(67);
    sender.SendNoteOff(67);
    sender.Due.reset();
    sender.SendNoteOn(67);
    // Five timed entries: the three set-up messages of program 40, the note-on and the note-off.
    // The last note-on, sent after reset, has none.
    EXPECT_EQ(rec.dues,
              (std::vector<std::optional<TimePoint>>{due, due, due, due, due, std::nullopt}));
}

TEST(ChannelSenderTest, RowsOutsideTheGridSendNothing) {
    Recorder rec;
    ChannelSender sender(rec);
    // Rows 128 and -1 lie outside the rows 0 to 127 that the table uses, so nothing reaches the
    // sink.
    sender.SendNoteOn(128);
    sender.SendNoteOff(-1);
    EXPECT_TRUE(rec.messages.empty());
}

} // namespace
} // namespace tolvane
