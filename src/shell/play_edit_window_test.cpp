// Edit While Playing through the window: what play locks with the option on, and changes made
// with the mouse and the keys during play reaching the play thread.

#include "shell/play_window_fixture.h"

#include <QComboBox>
#include <QKeySequence>

namespace tolvane::play_window {
namespace {

class PlayEditWindowTest : public PlayWindowTest {
protected:
    QAction* Option() {
        auto* option = window.findChild<QAction*>(QStringLiteral("mEditWhilePlaying"));
        EXPECT_NE(option, nullptr);
        return option;
    }

    // Mouse events enter through the window, as the platform's do, so that a move carries the
    // button held.
    QPoint AtCell(int col, int row) {
        return window.Board()->mapTo(&window, QPoint(16 * col + 8, 16 * row + 8));
    }
    void PressCell(int col, int row) {
        QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, AtCell(col, row));
    }
    void MoveToCell(int col, int row) { QTest::mouseMove(window.windowHandle(), AtCell(col, row)); }
    void ReleaseCell(int col, int row) {
        QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, AtCell(col, row));
    }

    // The board shows the model and the play cursor everywhere but in the strip of view row
    // `row`, which holds a drag's preview.
    void ExpectBoardOutsideRow(int row) {
        const QImage expected = BoardWithCursor(board.CursorCol(), board.UseAlpha());
        const QImage& actual = board.Surface().MusicBox();
        ASSERT_EQ(actual.size(), expected.size());
        int differing = 0;
        for (int y = 0; y < actual.height(); ++y) {
            if (y / 16 == row) {
                continue;
            }
            for (int x = 0; x < actual.width(); ++x) {
                differing += actual.pixel(x, y) != expected.pixel(x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(differing, 0) << "pixels off the model and the cursor at step "
                                << board.CursorCol();
    }

    // "91 3D 7F": a note-on (`on`) or note-off of track `track` for view row `viewRow`.
    QString NoteMessage(bool on, int track, int viewRow) {
        const int key = 127 - (board.View().FirstRow() + viewRow);
        return QStringLiteral("%1%2 %3 %4")
            .arg(on ? 9 : 8)
            .arg(track)
            .arg(key, 2, 16, QLatin1Char('0'))
            .arg(on ? QStringLiteral("7F") : QStringLiteral("00"))
            .toUpper();
    }
};

TEST_F(PlayEditWindowTest, OnPlayLocksOnlyTheCommandsThatReplaceTheSongAndTheChoiceIsRemembered) {
    ASSERT_FALSE(Option()->isChecked());
    Option()->trigger();
    ASSERT_TRUE(Option()->isChecked());
    Song song;
    PutNote(song, 0, 60, 0, 7, 0);
    Open(song);
    const std::map<QString, bool> before = EnabledStates(window);

    ClickPlay();
    ASSERT_TRUE(window.IsPlaying());
    EXPECT_THAT(Differences(before, EnabledStates(window)),
                testing::ElementsAre("menu &File/&Import MIDI File... disabled",
                                     "menu &File/&New disabled", "menu &File/&Open disabled"));
    Step();
    // Switched off during play, the lock is play's usual one at once; on again, it is lifted.
    Option()->trigger();
    EXPECT_FALSE(Control(QStringLiteral("FunctionsFrame"))->isEnabled());
    EXPECT_FALSE(window.Menu().mSave->isEnabled());
    Option()->trigger();
    EXPECT_TRUE(Control(QStringLiteral("FunctionsFrame"))->isEnabled());
    ClickStop();
    PlayToEnd();
    EXPECT_THAT(Differences(before, EnabledStates(window)), testing::IsEmpty());

    TestWindowOptions options;
    options.configDir = test.folder.filePath(QStringLiteral("config"));
    TestWindow next(options);
    auto* remembered = next.window->findChild<QAction*>(QStringLiteral("mEditWhilePlaying"));
    ASSERT_NE(remembered, nullptr);
    EXPECT_TRUE(remembered->isChecked());
}

TEST_F(PlayEditWindowTest, ANoteDrawnDuringPlaySoundsAtItsStepAndUndoEndsItWhileItSounds) {
    Option()->trigger();
    Song song;
    PutNote(song, 0, 60, 0, 15, 0);
    Open(song);
    ClickPlay();
    Step(); // step 0, at 125 ms
    QTest::mouseClick(Button("TrackSel_1"), Qt::LeftButton);
    PressCell(4, 3);
    MoveToCell(5, 3);
    MoveToCell(6, 3);
    ReleaseCell(6, 3);
    ASSERT_EQ(window.CurrentSong().NoteGrid[1][board.View().FirstStep() + 4],
              StartCell(board.View().FirstRow() + 3));
    EXPECT_TRUE(window.Menu().mUndo->isEnabled());
    test.Synth()->ClearEvents();
    for (int step = 1; step <= 5; ++step) {
        Step();
    }
    // Track 1 was set up by the window when it was selected; its first note in play sets it up.
    EXPECT_THAT(Sent(), testing::ElementsAre("625: B1 00 00", "625: B1 20 00", "625: C1 00",
                                             "625: " + NoteMessage(true, 1, 3)));

    test.Synth()->ClearEvents();
    QTest::keySequence(&window, QKeySequence::Undo);
    Settle();
    EXPECT_EQ(window.CurrentSong().NoteGrid[1][board.View().FirstStep() + 4], EmptyCell);
    // At once, while the play thread waits for step 6; track 0's note sounds on untouched. The
    // window sets up the edit track's instrument for the song it shows, as after any undo.
    const QStringList afterUndo = {"750: B1 00 00", "750: B1 20 00", "750: C1 00",
                                   "750: " + NoteMessage(false, 1, 3)};
    EXPECT_THAT(Sent(), testing::UnorderedElementsAreArray(afterUndo));
    Step();
    EXPECT_THAT(Sent(), testing::UnorderedElementsAreArray(afterUndo));
    ClickStop();
    PlayToEnd();
}

// Choosing an instrument sets up the edit track's channel for the audition: the track's next note
// in play is set up again with its own instrument, or it would sound with the chosen one.
TEST_F(PlayEditWindowTest, AnInstrumentChosenDuringPlayLeavesTheTracksNextNoteItsOwnInstrument) {
    Option()->trigger();
    Song song;
    PutNote(song, 0, 60, 0, 0, 0);
    PutNote(song, 0, 60, 2, 2, 0);
    Open(song);
    ClickPlay();
    Step(); // step 0, at 125 ms
    auto* list = Control<QComboBox>(QStringLiteral("Combo1"));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(window.CurrentSong().TrackInst[0], 1);
    test.Synth()->ClearEvents();
    Step();
    Step(); // step 2, at 375 ms
    EXPECT_THAT(
        Sent().filter(QStringLiteral("375: ")),
        testing::ElementsAre("375: B0 00 00", "375: B0 20 00", "375: C0 00", "375: 90 43 7F"));
    ClickStop();
    PlayToEnd();
}

// The drag's preview and the play cursor share the board's back buffer: steps sent during a drag
// must leave the board as the model and the cursor say.
TEST_F(PlayEditWindowTest, StepsDuringADragLeaveTheBoardWithTheNoteAndTheCursorOnly) {
    Option()->trigger();
    Song song;
    PutNote(song, 0, 60, 0, 30, 0);
    Open(song);
    ClickPlay();
    Step();
    Step();
    PressCell(8, 5);
    Step();
    ExpectBoardOutsideRow(5);
    MoveToCell(9, 5);
    Step();
    ExpectBoardOutsideRow(5);
    MoveToCell(10, 5);
    ReleaseCell(10, 5);
    Step();
    EXPECT_EQ(window.CurrentSong().NoteGrid[0][board.View().FirstStep() + 10],
              ContinuationCell(board.View().FirstRow() + 5));
    ExpectCursorAt(board.CursorCol());
    ClickStop();
    PlayToEnd();
    ExpectNoCursor();
}

} // namespace
} // namespace tolvane::play_window
