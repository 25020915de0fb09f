/*
 * Each test drives a MidiOutput over a recording factory with two named devices plus the
 * synthesizer id -1, sends messages, then compares what the recording port went through (opens,
 * messages with their due times, closes) with the expected sequence. Between them the tests cover
 * note release on close and on a device change, which messages end a note, failed and unknown
 * opens, the reuse of cached ports, and sends from two threads at once.
 */
#include "midi/midi_output.h"
#include "test_support/recording_port_factory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

namespace tolvane {
namespace {

using Kind = RecordingPort::EventKind;

// What a port went through, as (kind, message) pairs.
std::vector<std::pair<Kind, ShortMessage>> History(const RecordingPort* port) {
    // Due times are left out of these pairs so comparisons need not list them; the timed test
    // checks them on their own.
    std::vector<std::pair<Kind, ShortMessage>> history;
    for (const auto& event : port->Events()) {
        history.emplace_back(event.Kind, event.Message);
    }
    return history;
}

class MidiOutputTest : public ::testing::Test {
protected:
    // The fixture keeps a raw pointer to the factory it hands to output_, which owns it for the
    // fixture's life; ports_ is declared first, so it is set before output_ is built from it.
    RecordingPortFactory* ports_ = new RecordingPortFactory({"Port A", "Port B"});
    MidiOutput output_{std::unique_ptr<PortFactory>(ports_)};
};

TEST_F(MidiOutputTest, ListsTheFactorysDevices) {
    EXPECT_EQ(output_.DeviceCount(), 2);
    EXPECT_EQ(output_.DeviceName(0), "Port A");
    EXPECT_EQ(output_.DeviceName(1), "Port B");
    // Outside 0..1 the name is empty, -1 included, although -1 opens the synthesizer.
    EXPECT_EQ(output_.DeviceName(2), "");
    EXPECT_EQ(output_.DeviceName(-1), "");
}

TEST_F(MidiOutputTest, CloseSwitchesOffWhatSoundsFirst) {
    ASSERT_EQ(output_.Open(-1), 0);
    output_.SendShortMessage(NoteOnMessage(2, 60, 127));
    output_.SendShortMessage(NoteOnMessage(9, 38, 127));
    output_.SendShortMessage(NoteOnMessage(0, 72, 127));
    // The note-off clears channel 0, key 72, so Close releases only the two notes left, channel 2
    // before channel 9.
    output_.SendShortMessage(NoteOffMessage(0, 72)); // already off: not sent again
    output_.Close();
    EXPECT_EQ(History(ports_->Port(-1)), (std::vector<std::pair<Kind, ShortMessage>>{
                                             {Kind::Open, 0},
                                             {Kind::Message, NoteOnMessage(2, 60, 127)},
                                             {Kind::Message, NoteOnMessage(9, 38, 127)},
                                             {Kind::Message, NoteOnMessage(0, 72, 127)},
                                             {Kind::Message, NoteOffMessage(0, 72)},
                                             {Kind::Message, NoteOffMessage(2, 60)},
                                             {Kind::Message, NoteOffMessage(9, 38)},
                                             {Kind::Close, 0},
                                         }));
    EXPECT_FALSE(output_.IsOpen());
}

// A timed message reaches the device with its due time, and counts as sounding like any other.
TEST_F(MidiOutputTest, TimedMessagesReachTheDeviceWithTheirDueTime) {
    ASSERT_EQ(output_.Open(0), 0);
    // Any time point will do: the recording port stores it without waiting for it.
    const auto due = std::chrono::steady_clock::time_point{} + std::chrono::milliseconds(250);
    output_.SendTimedMessage(NoteOnMessage(1, 64, 127), due);
    output_.SendShortMessage(NoteOnMessage(1, 65, 127));
    output_.Close();
    std::vector<std::optional<std::chrono::steady_clock::time_point>> dues;
    for (const auto& event : ports_->Port(0)->Events()) {
        dues.push_back(event.Due);
    }
    EXPECT_EQ(History(ports_->Port(0)), (std::vector<std::pair<Kind, ShortMessage>>{
                                            {Kind::Open, 0},
                                            {Kind::Message, NoteOnMessage(1, 64, 127)},
                                            {Kind::Message, NoteOnMessage(1, 65, 127)},
                                            {Kind::Message, NoteOffMessage(1, 64)},
                                            {Kind::Message, NoteOffMessage(1, 65)},
                                            {Kind::Close, 0},
                                        }));
    // Only the second event, the timed note-on, carries a due time; the open, the plain note-on,
    // the release note-offs and the close carry none.
    EXPECT_EQ(dues,
              (std::vector<std::optional<std::chrono::steady_clock::time_point>>{
                  std::nullopt, due, std::nullopt, std::nullopt, std::nullopt, std::nullopt}));
}

TEST_F(MidiOutputTest, ADeviceChangeSwitchesOffTheOldDevicesNotes) {
    ASSERT_EQ(output_.Open(0), 0);
    output_.SendShortMessage(NoteOnMessage(1, 64, 127));
    ASSERT_EQ(output_.Open(1), 0);
    output_.SendShortMessage(NoteOnMessage(1, 65, 127));

    const auto old = History(ports_->Port(0));
    // Port 0 went through its open, its note-on, the release note-off and its close: four events.
    ASSERT_EQ(old.size(), 4u);
    EXPECT_EQ(old[2], std::make_pair(Kind::Message, NoteOffMessage(1, 64)));
    EXPECT_EQ(old[3], std::make_pair(Kind::Close, ShortMessage{0}));
    // The new device gets no note-off for a note it never played.
    EXPECT_EQ(ports_->Port(1)->Messages(), (std::vector<ShortMessage>{NoteOnMessage(1, 65, 127)}));
}

TEST_F(MidiOutputTest, NoteOffFormsAndChannelModeMessagesEndANote) {
    const struct {
        const char* what;
        ShortMessage ending;
    } cases[] = {
        {"note-on with velocity 0", NoteOnMessage(4, 50, 0)},
        {"all notes off", ControlChangeMessage(4, 123, 0)},
        {"all sound off", ControlChangeMessage(4, 120, 0)},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(output_.Open(-1), 0);
        output_.SendShortMessage(NoteOnMessage(4, 50, 127));
        output_.SendShortMessage(c.ending);
        // Events are cleared after the ending message, so any release note-off sent by Close would
        // be the only message left.
        ports_->Port(-1)->ClearEvents();
        output_.Close();
        EXPECT_TRUE(ports_->Port(-1)->Messages().empty()) << c.what;
    }
}

TEST_F(MidiOutputTest, ReleaseAllSendsEachNoteOffOnce) {
    ASSERT_EQ(output_.Open(-1), 0);
    output_.SendShortMessage(NoteOnMessage(3, 60, 127));
    // The second note-on sets the same bit again, so only one note-off follows for this key.
    output_.SendShortMessage(NoteOnMessage(3, 60, 127)); // the same key twice
    // Velocity 1 still counts as sounding; only 0 ends the note.
    output_.SendShortMessage(NoteOnMessage(15, 0, 1));
    ports_->Port(-1)->ClearEvents();
    output_.ReleaseAll();
    // The first call clears the bitset, so the second sends nothing.
    output_.ReleaseAll();
    EXPECT_EQ(ports_->Port(-1)->Messages(),
              (std::vector<ShortMessage>{NoteOffMessage(3, 60), NoteOffMessage(15, 0)}));
    // ReleaseAll sends note-offs but leaves the device open.
    EXPECT_TRUE(output_.IsOpen());
}

TEST_F(MidiOutputTest, AFailedOpenReportsAndSendsGoNowhere) {
    // The recording port for -1 is to fail its Open with NoDriver.
    ports_->SetOpenResult(-1, MidiResult::NoDriver);
    EXPECT_EQ(output_.Open(-1), MidiResult::NoDriver);
    EXPECT_FALSE(output_.IsOpen());
    EXPECT_NE(output_.LastError(), "");
    output_.SendShortMessage(NoteOnMessage(0, 60, 127));
    output_.Close();
    // The port was made but never opened, so neither the note-on nor a close reached it.
    EXPECT_TRUE(ports_->Port(-1)->Messages().empty());
    EXPECT_EQ(ports_->Port(-1)->CloseCount(), 0);

    // A successful open clears the error text of the failed one.
    EXPECT_EQ(output_.Open(0), 0);
    EXPECT_EQ(output_.LastError(), "");
}

TEST_F(MidiOutputTest, AnUnknownDeviceIdIsABadDeviceId) {
    // -2 lies below the synthesizer id and 2 and 1000 past the two devices; each gives BadDeviceId
    // and leaves nothing open.
    for (int id : {-2, 2, 1000}) {
        EXPECT_EQ(output_.Open(id), MidiResult::BadDeviceId) << id;
        EXPECT_FALSE(output_.IsOpen());
    }
}

TEST_F(MidiOutputTest, APortIsMadeOnceAndReopened) {
    ASSERT_EQ(output_.Open(-1), 0);
    ASSERT_EQ(output_.Open(0), 0);
    ASSERT_EQ(output_.Open(-1), 0);
    ASSERT_EQ(output_.Open(-1), 0);
    // Each Open closes the device open before it, even the same one: the second and fourth calls
    // close -1, which gives three opens and two closes on one port.
    EXPECT_EQ(ports_->CreatedCount(-1), 1);
    EXPECT_EQ(ports_->Port(-1)->OpenCount(), 3);
    EXPECT_EQ(ports_->Port(-1)->CloseCount(), 2);
}

TEST_F(MidiOutputTest, TwoThreadsSendAtOnce) {
    ASSERT_EQ(output_.Open(-1), 0);
    // Each thread plays all 128 keys on a channel of its own, so 256 distinct notes sound.
    auto play = [this](int channel) {
        for (int key = 0; key < 128; ++key) {
            output_.SendShortMessage(NoteOnMessage(channel, key, 127));
        }
    };
    std::thread player(play, 0);
    play(1);
    player.join();
    ports_->Port(-1)->ClearEvents();
    output_.Close();
    // 256 note-offs on Close show that no note-on was lost from the bitset while the two threads
    // sent at once.
    EXPECT_EQ(ports_->Port(-1)->Messages().size(), 256u);
}

} // namespace
} // namespace tolvane
