/*
 * Table test of InputMessageFromBytes: each case gives the bytes received and the message kept, or
 * none.
 */
#include "midi/input_message.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tolvane {
namespace {

struct Case {
    std::string what;
    std::vector<unsigned char> bytes;
    std::optional<ShortMessage> kept;
};

TEST(InputMessageTest, KeepsChannelVoiceMessagesOnlyAndWhole) {
    // Kept messages are built with the same packing helpers the program uses, so they compare
    // equal as packed values. A note-on of velocity 0 stays a note-on, and song position is
    // refused even at its proper three bytes.
    const Case cases[] = {
        {"note on", {0x93, 60, 100}, NoteOnMessage(3, 60, 100)},
        {"note on of velocity 0, as sent", {0x90, 60, 0}, PackShortMessage(0x90, 60, 0)},
        {"note off", {0x8F, 127, 64}, PackShortMessage(0x8F, 127, 64)},
        {"key pressure", {0xA1, 60, 5}, PackShortMessage(0xA1, 60, 5)},
        {"controller", {0xB0, 7, 90}, ControlChangeMessage(0, 7, 90)},
        {"program", {0xC9, 40}, ProgramChangeMessage(9, 40)},
        {"channel pressure", {0xD2, 77}, PackShortMessage(0xD2, 77)},
        {"pitch bend", {0xE0, 0, 64}, PackShortMessage(0xE0, 0, 64)},
        {"nothing", {}, std::nullopt},
        {"a data byte where the status belongs", {0x3C, 100}, std::nullopt},
        {"system exclusive", {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, std::nullopt},
        {"clock", {0xF8}, std::nullopt},
        {"start", {0xFA}, std::nullopt},
        {"active sensing", {0xFE}, std::nullopt},
        {"reset", {0xFF}, std::nullopt},
        {"song position", {0xF2, 0, 0}, std::nullopt},
        {"note on cut short", {0x90, 60}, std::nullopt},
        {"status only", {0xB0}, std::nullopt},
        {"program with a byte too many", {0xC0, 1, 2}, std::nullopt},
        {"note on with a byte too many", {0x90, 60, 100, 0}, std::nullopt},
        {"a status byte among the data", {0x90, 0x80, 100}, std::nullopt},
        {"a velocity of 128 and more", {0x90, 60, 0xFF}, std::nullopt},
    };
    // The empty case passes a count of 0, which is rejected before any byte is read.
    for (const Case& c : cases) {
        EXPECT_EQ(InputMessageFromBytes(c.bytes.data(), c.bytes.size()), c.kept) << c.what;
    }
    // A null pointer with a nonzero count is rejected before it is read.
    EXPECT_EQ(InputMessageFromBytes(nullptr, 3), std::nullopt);
}

} // namespace
} // namespace tolvane
