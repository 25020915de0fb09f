/*
 * Drives the main window through its track buttons and checks what follows. A select click makes
 * that track the edit track, picks its instrument in the list, sends set-up and audition messages,
 * and recolours the board. With a step selection, the click also stamps the track's instrument on
 * that track's cells. Hide buttons toggle whether a track is drawn and played, and the edit
 * track's hide button stays disabled. Each test builds a Song with PutNote, opens a WindowDriver
 * on it, and reads back buttons, sent messages, cell colours and the current song.
 */
#include "test_support/note_fixtures.h"
#include "test_support/window_driver.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using testing_notes::PutNote;

// These are the object names the window gives its select and hide buttons, so Sel(3) is
// "TrackSel_3" and Hide(3) is "TrackHide_3".
QString Sel(int track) {
    return QStringLiteral("TrackSel_%1").arg(track);
}
QString Hide(int track) {
    return QStringLiteral("TrackHide_%1").arg(track);
}

// Holds one expected outcome of a select click: the instrument list index, and the messages sent
// up to the audition's note-on. The note-off arrives later, so it is waited for separately.
struct SelectCase {
    int track;
    int instrument;
    MessageList sent; // up to the audition's note-on
    std::string noteOff;
};

TEST(TrackButtonsTest, SelectingATrackSetsUpItsInstrumentAndAuditionsIt) {
    Song song;
    // Only tracks 3 and 5 get non-zero instruments, so the cases cover two set instruments and the
    // default one.
    song.TrackInst = {0, 0, 0, 73, 0, 131, 0, 0};
    for (int t = 0; t < TrackCount; ++t) {
        // As the checks below read it, track t gets one note at row 56 + t on step 2, so column 2
        // of the view shows one cell per track.
        PutNote(song, t, 56 + t, 2, 2, song.TrackInst[t]);
    }
    // Track 5's expected list holds only the audition note-on, while tracks 3 and 0 expect set-up
    // messages before it.
    const SelectCase cases[] = {
        {3,
         73,
         {"B3 00 00", "B3 20 00", "C3 49", "B3 00 00", "B3 20 00", "C3 49", "93 3C 7F"},
         "83 3C 00"},
        {5, 131, {"99 26 7F"}, "89 26 00"},
        {0,
         0,
         {"B0 00 00", "B0 20 00", "C0 00", "B0 00 00", "B0 20 00", "C0 00", "90 3C 7F"},
         "80 3C 00"},
    };
    for (const SelectCase& c : cases) {
        // Labels any failure with the case's track number.
        SCOPED_TRACE(c.track);
        // Each case gets a fresh window, so the edit track starts again from track 0 and earlier
        // cases' messages do not count.
        WindowDriver w(song);
        // Messages sent while the window opened fall before this mark and are left out of the
        // comparison.
        const std::size_t mark = w.SentCount();
        w.Click(Sel(c.track));
        EXPECT_EQ(w.Edit().EditTrack, c.track);
        EXPECT_EQ(w.InstrumentList()->currentIndex(), c.instrument);
        EXPECT_EQ(w.Sent(mark), c.sent);
        // The note-off comes only after the audition has sounded, so it is waited for rather than
        // read at once. A missing one ends the whole test, not just this case.
        ASSERT_TRUE(w.WaitForSent(c.noteOff, mark));

        for (int t = 0; t < TrackCount; ++t) {
            EXPECT_EQ(w.Button(Sel(t))->isChecked(), t == c.track) << t;
            // Only the edit track's hide button is disabled; that is what keeps the edit track
            // from being hidden.
            EXPECT_EQ(w.Button(Hide(t))->isEnabled(), t != c.track) << t;
            // The edit track in its full colour, the others in their shades.
            const int viewRow = 56 + t - w.View().FirstRow();
            ASSERT_LE(viewRow, w.View().ViewLastRow());
            EXPECT_EQ(w.CellColour(2, viewRow),
                      (t == c.track ? TrackColors[t] : TrackShades[t]).Rgb())
                << t;
        }
        // A click without a selection must leave the instrument grid alone, unlike in the next
        // test.
        EXPECT_EQ(w.CurrentSong().InstGrid, song.InstGrid) << "nothing was selected";
    }
}

TEST(TrackButtonsTest, WithASelectionTheNewEditTrackNotesInItTakeItsInstrument) {
    Song song;
    song.TrackInst[2] = 73;
    PutNote(song, 2, 60, 1, 4, 5);
    PutNote(song, 2, 62, 6, 6, 7);
    PutNote(song, 2, 62, 9, 9, 7);
    PutNote(song, 0, 64, 3, 5, 9);
    WindowDriver w(song);
    // Steps 3 to 6 are selected. Track 2 holds note cells at 3 and 4 (the tail of the note from
    // step 1) and at 6; step 5 is empty and the note at 9 lies outside.
    w.SelectSteps(3, 6);
    w.Click(Sel(2));

    Song expected = song;
    // Only those in-selection cells of track 2 take the track's instrument 73. Track 0's note in
    // the same steps, the pitches and the per-track instruments stay as they were.
    for (int s : {3, 4, 6}) {
        expected.InstGrid[2][s] = 73;
    }
    EXPECT_EQ(w.CurrentSong().InstGrid, expected.InstGrid);
    EXPECT_EQ(w.CurrentSong().NoteGrid, song.NoteGrid);
    EXPECT_EQ(w.CurrentSong().TrackInst, song.TrackInst);
}

TEST(TrackButtonsTest, HidingATrackDisablesItsSelectButtonAndTheEditTrackCannotBeHidden) {
    // A default window, whose edit track is track 0.
    WindowDriver w;
    const std::size_t mark = w.SentCount();
    EXPECT_FALSE(w.Button(Hide(0))->isEnabled());
    // Clicking a disabled button does nothing, so track 0 stays shown.
    w.Click(Hide(0));
    EXPECT_FALSE(w.Edit().IsHidden(0));

    w.Click(Hide(4));
    EXPECT_TRUE(w.Button(Hide(4))->isChecked());
    EXPECT_TRUE(w.Edit().IsHidden(4));
    EXPECT_FALSE(w.Button(Sel(4))->isEnabled());
    // A hidden track's select button is disabled, so the edit track does not move.
    w.Click(Sel(4));
    EXPECT_EQ(w.Edit().EditTrack, 0);

    w.Click(Hide(4));
    EXPECT_FALSE(w.Button(Hide(4))->isChecked());
    EXPECT_FALSE(w.Edit().IsHidden(4));
    EXPECT_TRUE(w.Button(Sel(4))->isEnabled());
    // Since the mark taken at the start, neither the hide clicks nor the refused clicks sent any
    // message.
    EXPECT_TRUE(w.Sent(mark).empty()) << "hiding sends nothing";

    // Moving the edit track to 4 swaps which hide button is disabled, so track 0 can now be
    // hidden.
    w.Click(Sel(4));
    EXPECT_FALSE(w.Button(Hide(4))->isEnabled());
    EXPECT_TRUE(w.Button(Hide(0))->isEnabled());
    w.Click(Hide(0));
    EXPECT_TRUE(w.Edit().IsHidden(0));
    EXPECT_FALSE(w.Button(Sel(0))->isEnabled());
}

TEST(TrackButtonsTest, AHiddenTrackIsNotDrawn) {
    Song song;
    PutNote(song, 1, 60, 2, 3, 0);
    WindowDriver w(song);
    const int row = 60 - w.View().FirstRow();
    // Column 20 holds no note, so its colour is the empty board to compare against.
    const std::uint32_t empty = w.CellColour(20, row);
    // Track 1 is not the edit track, so its note is drawn in the track's shade.
    ASSERT_EQ(w.CellColour(2, row), TrackShades[1].Rgb());

    w.Click(Hide(1));
    EXPECT_EQ(w.CellColour(2, row), empty);
    EXPECT_EQ(w.CellColour(3, row), empty);
    // Hiding changes only the drawing; the note stays in the song.
    EXPECT_EQ(w.CurrentSong().NoteGrid, song.NoteGrid);

    w.Click(Hide(1));
    EXPECT_EQ(w.CellColour(2, row), TrackShades[1].Rgb());
}

TEST(TrackButtonsTest, AHiddenTrackIsNotPlayed) {
    Song song;
    // The highest tempo keeps the play short.
    song.Tempo = MaxTempo;
    song.TrackInst = {0, 0, 0, 0, 0, 0, 0, 0};
    PutNote(song, 0, 60, 0, 1, 40);
    PutNote(song, 1, 62, 0, 1, 41);
    PutNote(song, 2, 64, 0, 1, 42);
    WindowDriver w(song);
    w.Click(Hide(2));
    const std::size_t mark = w.SentCount();
    w.Click(QStringLiteral("PlayAndStop_0"));
    // Waits until both the window and the player report that play has ended, so every message of
    // the run has been sent.
    ASSERT_TRUE(WindowDriver::WaitFor([&] {
        return !w.Window().IsPlaying() && w.Window().Player().State() == TransportState::Idle;
    }));
    const MessageList sent = w.Sent(mark);
    // Every listed message for the two shown tracks must appear somewhere among those sent.
    for (const char* played : {"C0 28", "90 43 7F", "80 43 00", "C1 29", "91 41 7F", "81 41 00"}) {
        EXPECT_NE(std::find(sent.begin(), sent.end(), played), sent.end()) << played;
    }
    // Checks the second character of every message so that none is sent for the hidden track 2.
    for (const std::string& message : sent) {
        EXPECT_NE(message[1], '2') << message << " was sent for the hidden track";
    }
}

} // namespace
} // namespace tolvane
