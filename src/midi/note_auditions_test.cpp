/*
 * Checks NoteAuditions against a recorder of what its ChannelSender sends. One audition is
 * answered by one note-off, and overlapping auditions of one note stay silent until the last ends.
 * Different notes end apart, and an End without a Begin sends nothing.
 */
#include "midi/note_auditions.h"

#include <gtest/gtest.h>

#include <vector>

namespace tolvane {
namespace {

// Keeps every message in the order sent, so a test can compare the whole stream at once.
struct Recorder : ShortMessageSink {
    std::vector<ShortMessage> messages;
    void SendShortMessage(ShortMessage m) override { messages.push_back(m); }
};

constexpr NoteAddress MiddleC{0, 60};
constexpr NoteAddress Snare{9, 38};

class NoteAuditionsTest : public testing::Test {
protected:
    Recorder sent;
    // The sender is built on the recorder and the auditions on the sender, so the members must be
    // declared in this order.
    ChannelSender sender{sent};
    NoteAuditions auditions{sender};
};

TEST_F(NoteAuditionsTest, AnAuditionEndsItsNote) {
    auditions.Begin(MiddleC);
    EXPECT_EQ(auditions.Sounding(MiddleC), 1);
    auditions.End(MiddleC);
    EXPECT_EQ(sent.messages,
              (std::vector<ShortMessage>{NoteOnMessage(0, 60, 127), NoteOffMessage(0, 60)}));
    EXPECT_EQ(auditions.Sounding(MiddleC), 0);
}

TEST_F(NoteAuditionsTest, TheSameNoteSoundsUntilItsLastAuditionEnds) {
    auditions.Begin(MiddleC);
    auditions.Begin(MiddleC);
    auditions.End(MiddleC);
    // After the first End, Pending is still 1, so both note-ons stand unanswered.
    EXPECT_EQ(sent.messages.size(), 2u) << "the earlier audition ended the later one's note";
    auditions.End(MiddleC);
    EXPECT_EQ(sent.messages,
              (std::vector<ShortMessage>{NoteOnMessage(0, 60, 127), NoteOnMessage(0, 60, 127),
                                         NoteOffMessage(0, 60), NoteOffMessage(0, 60)}));

    // Silent again: the next audition stands alone.
    sent.messages.clear();
    auditions.Begin(MiddleC);
    auditions.End(MiddleC);
    EXPECT_EQ(sent.messages.size(), 2u);
}

TEST_F(NoteAuditionsTest, OtherNotesEndOnTheirOwn) {
    auditions.Begin(MiddleC);
    auditions.Begin(Snare);
    auditions.End(MiddleC);
    EXPECT_EQ(sent.messages.back(), NoteOffMessage(0, 60));
    auditions.End(Snare);
    EXPECT_EQ(sent.messages.back(), NoteOffMessage(9, 38));
    EXPECT_EQ(sent.messages.size(), 4u);
}

TEST_F(NoteAuditionsTest, AnEndWithoutABeginSendsNothing) {
    auditions.End(MiddleC);
    EXPECT_TRUE(sent.messages.empty());
}

} // namespace
} // namespace tolvane
