/*
 * Drives PlayedNotes through MIDI messages and direct key calls. It compares what a recording
 * listener heard, as text, with the expected downs, ups and chord starts, and checks the number of
 * keys left held.
 */
#include "midi/played_notes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvane {
namespace {

// What the listeners heard, as "down 60 v100 chord" / "down 64 v127" / "up 60".
class Heard {
public:
    // Both lambdas capture `this`, so a Heard must stay in place while its PlayedNotes can still
    // call them.
    explicit Heard(PlayedNotes& notes) {
        notes.AddListener({[this](int key, int velocity, bool chordStart) {
                               events.push_back("down " + std::to_string(key) + " v" +
                                                std::to_string(velocity) +
                                                (chordStart ? " chord" : ""));
                           },
                           [this](int key) { events.push_back("up " + std::to_string(key)); }});
    }
    std::vector<std::string> events;
};

struct MessageCase {
    const char* name;
    std::vector<ShortMessage> messages;
    std::vector<std::string> heard;
    // Defaults to 0, so only the chord case, which ends with key 72 down, has to give it.
    int held = 0; // keys held at the end
};

TEST(PlayedNotesTest, MidiMessagesBecomeKeysDownAndUpOnAnyChannel) {
    // In the chord case, the down of 67 starts no chord because 64 is still held. The down of 72
    // comes after every key went up, so it starts a new chord.
    const MessageCase cases[] = {
        {"note-on, note-off",
         {NoteOnMessage(0, 60, 100), NoteOffMessage(0, 60)},
         {"down 60 v100 chord", "up 60"}},
        {"note-on of velocity 0 ends the note",
         {NoteOnMessage(3, 61, 90), NoteOnMessage(3, 61, 0)},
         {"down 61 v90 chord", "up 61"}},
        {"channels do not matter",
         {NoteOnMessage(15, 62, 1), NoteOffMessage(9, 62)},
         {"down 62 v1 chord", "up 62"}},
        {"a chord: only the first key starts it",
         {NoteOnMessage(0, 60, 80), NoteOnMessage(0, 64, 81), NoteOffMessage(0, 60),
          NoteOnMessage(0, 67, 82), NoteOffMessage(0, 64), NoteOffMessage(0, 67),
          NoteOnMessage(0, 72, 83)},
         {"down 60 v80 chord", "down 64 v81", "up 60", "down 67 v82", "up 64", "up 67",
          "down 72 v83 chord"},
         1},
        {"other messages are ignored",
         {ControlChangeMessage(0, 7, 100), ProgramChangeMessage(0, 5),
          PackShortMessage(0xE0, 0, 64), PackShortMessage(0xA0, 60, 30), PackShortMessage(0xF8, 0)},
         {}},
        {"a note-off of a key not held is ignored", {NoteOffMessage(0, 60)}, {}},
    };
    for (const MessageCase& c : cases) {
        // Each case gets a fresh PlayedNotes and listener, so held keys do not carry from one case
        // into the next.
        PlayedNotes notes;
        Heard heard(notes);
        for (const ShortMessage m : c.messages) {
            notes.Receive(m);
        }
        EXPECT_EQ(heard.events, c.heard) << c.name;
        EXPECT_EQ(notes.HeldCount(), c.held) << c.name;
    }
}

TEST(PlayedNotesTest, AKeyHeldByTwoSourcesSoundsOnceUntilTheLastLetsGo) {
    PlayedNotes notes;
    Heard heard(notes);
    notes.KeyDown(60);                      // the mouse
    notes.Receive(NoteOnMessage(0, 60, 5)); // a MIDI keyboard, the same key
    // The MIDI note-on only added a second holder, so its velocity 5 was never heard, and one
    // KeyUp leaves the key held.
    EXPECT_TRUE(notes.IsHeld(60));
    notes.KeyUp(60);
    EXPECT_TRUE(notes.IsHeld(60));
    notes.Receive(NoteOffMessage(0, 60));
    EXPECT_FALSE(notes.IsHeld(60));
    EXPECT_EQ(heard.events, (std::vector<std::string>{"down 60 v127 chord", "up 60"}));
}

TEST(PlayedNotesTest, KeysOutsideTheMidiRangeAndVelocitiesAreHeldToIt) {
    PlayedNotes notes;
    Heard heard(notes);
    // -1 and 128 are outside 0..127 and are dropped, as is the KeyUp of 128. Velocity 300 is held
    // to 127 and 0 to 1.
    notes.KeyDown(-1);
    notes.KeyDown(128);
    notes.KeyUp(128);
    notes.KeyDown(127, 300);
    notes.KeyDown(0, 0);
    EXPECT_EQ(heard.events, (std::vector<std::string>{"down 127 v127 chord", "down 0 v1"}));
    EXPECT_EQ(notes.HeldCount(), 2);
}

} // namespace
} // namespace tolvane
