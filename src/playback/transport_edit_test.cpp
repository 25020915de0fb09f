// Changes of the song handed to the play thread while it plays: what the next steps send, and the
// note-offs a change makes necessary at once.
#include "playback/transport.h"

#include "playback/transport_test_fixture.h"
#include "test_support/note_fixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tolvane {
namespace {

using testing_notes::PutNote;
using transport_testing::TransportPlayTest;

using ::testing::ElementsAre;
using Ms = std::chrono::milliseconds;

// Steps are due at 125 ms, 250 ms, ...: step k at 125 (k + 1). Row 67 sounds key 3C, row 66 3D.
class TransportEditTest : public TransportPlayTest {
protected:
    // At `atMs` the play thread is handed the song as `edit` leaves a copy of it, with `hide`.
    void ChangeAt(int atMs, const std::function<void(Song&)>& edit, TrackSet hide = {}) {
        // The lambda captures the edit and the hidden set by value because it runs later, when the
        // fake clock reaches `atMs` during play.
        clock.At(Ms(atMs), [this, edit, hide] {
            // Each change starts from a fresh copy of the fixture's song, which Play copied
            // unchanged, so a later ChangeAt never builds on an earlier edit; SetSong also needs a
            // snapshot that nothing changes afterwards.
            auto edited = std::make_shared<Song>(song);
            edit(*edited);
            transport.SetSong(edited, hide);
        });
    }
};

// Track 0's note from step 0 to 5 is the same in both songs, so the hand-over at 300 leaves it
// sounding: its note-off comes at 875, with step 6.
TEST_F(TransportEditTest, NotesDrawnAheadSoundAtTheirStepsAndASoundingNoteGoesOnUntouched) {
    PutNote(song, 0, 67, 0, 5, 0);
    ChangeAt(300, [](Song& s) { // after step 1; the note at step 7 lies past the song's end
        // Track 1 had no note before, so its first one sets up its instrument (B1 00 00, B1 20 00,
        // C1 00) at 625, when step 4 is sent.
        PutNote(s, 1, 66, 4, 4, 0);
        PutNote(s, 1, 66, 7, 7, 0);
    });
    EXPECT_THAT(Play(),
                ElementsAre("125: B0 00 00", "125: B0 20 00", "125: C0 00", "125: 90 3C 7F",
                            "125: step 0", "250: step 1", "375: step 2", "500: step 3",
                            "625: B1 00 00", "625: B1 20 00", "625: C1 00", "625: 91 3D 7F",
                            "625: step 4", "750: 81 3D 00", "750: step 5", "875: 80 3C 00",
                            "875: step 6", "1000: 91 3D 7F", "1000: step 7",
                            "1000: stopped at the end", "1125: 81 3D 00", "1125: finished"));
}

// The note-off of the erased note carries 300, the moment of the hand-over, not the next step's
// time.
TEST_F(TransportEditTest, ANoteErasedWhileItSoundsEndsAtOnce) {
    PutNote(song, 0, 67, 0, 5, 0);
    PutNote(song, 1, 66, 0, 2, 0);
    ChangeAt(300, [](Song& s) {
        // ClearGrid erases both notes, and track 1's is drawn back unchanged, so only track 0's
        // note is cut; track 1's still ends in the final wait at 500.
        s.ClearGrid();
        PutNote(s, 1, 66, 0, 2, 0);
    });
    EXPECT_THAT(Play(), ElementsAre("125: B0 00 00", "125: B0 20 00", "125: C0 00", "125: 90 3C 7F",
                                    "125: B1 00 00", "125: B1 20 00", "125: C1 00", "125: 91 3D 7F",
                                    "125: step 0", "250: step 1", "300: 80 3C 00", "375: step 2",
                                    "375: stopped at the end", "500: 81 3D 00", "500: finished"));
}

// The old key 3C ends at 300, and the new row's key 3D is struck at 375 with step 2, the next step
// sent, although that note began at step 0.
TEST_F(TransportEditTest, ATransposedNoteEndsAtOnceAndSoundsInItsNewRowFromTheNextStep) {
    PutNote(song, 0, 67, 0, 3, 0);
    ChangeAt(300, [](Song& s) {
        s.ClearGrid();
        PutNote(s, 0, 66, 0, 3, 0);
    });
    EXPECT_THAT(Play(), ElementsAre("125: B0 00 00", "125: B0 20 00", "125: C0 00", "125: 90 3C 7F",
                                    "125: step 0", "250: step 1", "300: 80 3C 00", "375: 90 3D 7F",
                                    "375: step 2", "500: step 3", "500: stopped at the end",
                                    "625: 80 3D 00", "625: finished"));
}

// The last PutNote argument shows up as the program change C0 05; the note sounding at 300 gets no
// new set-up.
TEST_F(TransportEditTest, AnInstrumentChangeAppliesToTheNextNoteStarted) {
    PutNote(song, 0, 67, 0, 2, 0);
    PutNote(song, 0, 67, 4, 5, 0);
    // The note starting at step 4 (625) sends the bank and program messages again with the new
    // value before its note-on.
    ChangeAt(300, [](Song& s) { // the sounding note too: it goes on as it was struck
        PutNote(s, 0, 67, 0, 2, 5);
        PutNote(s, 0, 67, 4, 5, 5);
    });
    EXPECT_THAT(Play(), ElementsAre("125: B0 00 00", "125: B0 20 00", "125: C0 00", "125: 90 3C 7F",
                                    "125: step 0", "250: step 1", "375: step 2", "500: 80 3C 00",
                                    "500: step 3", "625: B0 00 00", "625: B0 20 00", "625: C0 05",
                                    "625: 90 3C 7F", "625: step 4", "750: step 5",
                                    "750: stopped at the end", "875: 80 3C 00", "875: finished"));
}

// TrackSet{0b10} hides track 1 only, so just 81 3D 00 is sent at 300, and track 0 plays on.
TEST_F(TransportEditTest, ATrackHiddenDuringPlayEndsItsNoteAtOnceAndComesBackSilentInANote) {
    PutNote(song, 0, 67, 0, 3, 0);
    PutNote(song, 1, 66, 0, 3, 0);
    ChangeAt(
        300, [](Song&) {}, TrackSet{0b10});
    ChangeAt(430, [](Song&) {}); // shown again in the middle of its note, as after a Play there
    // Shown again at 430, track 1 strikes no note at step 3, yet play's final note-offs at 625
    // still include 81 3D 00.
    EXPECT_THAT(Play(), ElementsAre("125: B0 00 00", "125: B0 20 00", "125: C0 00", "125: 90 3C 7F",
                                    "125: B1 00 00", "125: B1 20 00", "125: C1 00", "125: 91 3D 7F",
                                    "125: step 0", "250: step 1", "300: 81 3D 00", "375: step 2",
                                    "500: step 3", "500: stopped at the end", "625: 80 3C 00",
                                    "625: 81 3D 00", "625: finished"));
}

// With range 0..2 and two passes, the wrap falls at 500; the note drawn at 400 lies behind the
// cursor and first sounds on the second pass, at 625.
TEST_F(TransportEditTest, LoopPlayPlaysANoteDrawnBehindTheCursorOnTheNextPass) {
    PutNote(song, 0, 67, 0, 0, 0);
    transport.SetLoop(LoopRange{0, 2, 2});
    ChangeAt(400, [](Song& s) { PutNote(s, 1, 66, 1, 1, 0); }); // after step 2 of the first pass
    // After the second pass's step 2 at 750, play stops as at the song's end; track 1's note has
    // already ended at 750, so no note-off comes at 875.
    EXPECT_THAT(Play(),
                ElementsAre("125: B0 00 00", "125: B0 20 00", "125: C0 00", "125: 90 3C 7F",
                            "125: step 0", "250: 80 3C 00", "250: step 1", "375: step 2",
                            "500: B0 00 00", "500: B0 20 00", "500: C0 00", "500: 90 3C 7F",
                            "500: step 0", "625: 80 3C 00", "625: B1 00 00", "625: B1 20 00",
                            "625: C1 00", "625: 91 3D 7F", "625: step 1", "750: 81 3D 00",
                            "750: step 2", "750: stopped at the end", "875: finished"));
}

// TrackSet{0b101} marks tracks 0 and 2; track 2 has no notes, so only track 0 reacts.
TEST_F(TransportEditTest, AfterAnotherSendersSetUpTheTrackSetsUpItsNextNoteAgainOnce) {
    PutNote(song, 0, 67, 0, 0, 0);
    PutNote(song, 0, 67, 2, 2, 0);
    PutNote(song, 0, 67, 4, 4, 0);
    clock.At(Ms(300), [this] { transport.SetUpElsewhere(TrackSet{0b101}); });
    // Track 0 sets up its instrument again only for the next note, at 375; the note at 625 sends
    // just its note-on.
    EXPECT_THAT(Play(), ElementsAre("125: B0 00 00", "125: B0 20 00", "125: C0 00", "125: 90 3C 7F",
                                    "125: step 0", "250: 80 3C 00", "250: step 1", "375: B0 00 00",
                                    "375: B0 20 00", "375: C0 00", "375: 90 3C 7F", "375: step 2",
                                    "500: 80 3C 00", "500: step 3", "625: 90 3C 7F", "625: step 4",
                                    "625: stopped at the end", "750: 80 3C 00", "750: finished"));
}

} // namespace
} // namespace tolvane
