/*
 * Drives the main window through WindowDriver to check two editing commands against the same
 * two-track song. The first test covers Ctrl+Shift+T: it toggles Edit Track Only, changes the
 * tooltips, limits a transpose to the edit track, and is stored in the config folder for the next
 * window. The second test covers octave transposes, by Shift-click or Ctrl+Shift+arrow, each of
 * which undoes as a single step.
 */
#include "test_support/window_driver.h"

#include "editing/note_transforms.h"
#include "test_support/note_fixtures.h"

#include <QAction>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using testing_notes::PutNote;

// A note on each of tracks 1 and 2 in row 60 over steps 2..4.
Song TwoTracks() {
    Song song;
    // Both notes share row 60 and steps 2..4. Only the track index and the last argument (10 and
    // 20) differ, so the two tracks' cells can be compared after a command touches one of them.
    PutNote(song, 0, 60, 2, 4, 10);
    PutNote(song, 1, 60, 2, 4, 20);
    return song;
}

QAction* EditTrackOnly(const WindowDriver& w) {
    // Looks the action up by object name, which yields null if no such action exists; that is why
    // the test first asserts it is non-null.
    return w.Window().findChild<QAction*>(QStringLiteral("mEditTrackOnly"));
}

void PressKeys(const WindowDriver& w, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    // The key goes to the board widget, so the shortcut must reach the window's actions from the
    // board's focus.
    QTest::keyClick(w.Board(), key, modifiers);
}

TEST(EditTrackOnlyWindowTest, CtrlShiftTKeepsTheCommandsToTheEditTrackAndIsRemembered) {
    // A fresh temporary config folder means no stored choice, so the first window must start with
    // the option unchecked.
    QTemporaryDir config;
    TestWindowOptions options;
    options.configDir = config.path();
    {
        // The inner scope destroys this window before `again` is built, so the second window can
        // only learn the choice from what the first one wrote into the folder.
        WindowDriver w(TwoTracks(), options);
        ASSERT_NE(EditTrackOnly(w), nullptr);
        EXPECT_FALSE(EditTrackOnly(w)->isChecked());
        EXPECT_EQ(w.Button(QStringLiteral("InsertColumnBut"))->toolTip(),
                  QStringLiteral("Insert Space"));

        PressKeys(w, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_TRUE(EditTrackOnly(w)->isChecked());
        EXPECT_TRUE(w.Edit().EditTrackOnly);
        EXPECT_EQ(w.Button(QStringLiteral("InsertColumnBut"))->toolTip(),
                  QStringLiteral("Insert Space (Edit Track Only)"));
        EXPECT_EQ(w.Button(QStringLiteral("TransposeBut_1"))->toolTip(),
                  QStringLiteral("Move All Notes Up One (Edit Track Only)"));

        w.Click(QStringLiteral("TrackSel_1"));
        w.Click(QStringLiteral("TransposeBut_1"));
        // Moving up one lowers the row by one, 60 to 59, and with the option on only the selected
        // track (index 1) moves.
        EXPECT_EQ(w.CurrentSong().NoteGrid[0][2], StartCell(60)) << "track 1 left alone";
        EXPECT_EQ(w.CurrentSong().NoteGrid[1][2], StartCell(59));
    }
    WindowDriver again(TwoTracks(), options);
    EXPECT_TRUE(EditTrackOnly(again)->isChecked());
    EXPECT_TRUE(again.Edit().EditTrackOnly);
}

TEST(OctaveTransposeWindowTest, ShiftClickAndCtrlShiftArrowsMoveAnOctaveInOneUndoStep) {
    WindowDriver w(TwoTracks());
    // Shift turns the one-step transpose into a full octave: row 60 becomes 60 - OctaveSemitones.
    QTest::mouseClick(w.Button(QStringLiteral("TransposeBut_1")), Qt::LeftButton,
                      Qt::ShiftModifier);
    EXPECT_EQ(w.CurrentSong().NoteGrid[0][2], StartCell(60 - OctaveSemitones));
    // The continuation cell at step 3 moves with its note start.
    EXPECT_EQ(w.CurrentSong().NoteGrid[1][3], ContinuationCell(60 - OctaveSemitones));

    PressKeys(w, Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
    // Two octaves down from 60 - OctaveSemitones: first back to 60, then to 60 + OctaveSemitones.
    PressKeys(w, Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w.CurrentSong().NoteGrid[0][2], StartCell(60 + OctaveSemitones));

    // Undo reverts only the last Ctrl+Shift+Down, so the note goes from 60 + OctaveSemitones back
    // to 60.
    PressKeys(w, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.CurrentSong().NoteGrid[0][2], StartCell(60)) << "one octave is one undo step";

    w.Click(QStringLiteral("TransposeBut_1"));
    // Without Shift the button moves by one row: 60 becomes 59.
    EXPECT_EQ(w.CurrentSong().NoteGrid[0][2], StartCell(59)) << "a plain click moves one";
}

} // namespace
} // namespace tolvane
