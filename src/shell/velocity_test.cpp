// A note's velocity in the window: Alt+wheel over a note, Edit > Set Velocity... for the edit
// track's notes, the hover label telling it and the fill lightened for a soft note.

#include "shell/number_dialog.h"
#include "test_support/window_driver.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QWheelEvent>

namespace tolvane {
namespace {

// Each test gets its own WindowDriver; window refers to the driver's main window.
class VelocityTest : public testing::Test {
protected:
    VelocityTest() : window(driver.Window()) {}

    // The wheel turned over cell (col, row) of the board, entering through the window as the
    // platform's wheel events do.
    void Wheel(int col, int row, int notches, Qt::KeyboardModifiers modifiers) {
        // Maps the cell centre from board to window coordinates, since the event goes to the
        // window's handle rather than to the board.
        const QPoint at = window.Board()->mapTo(&window, WindowDriver::CellPoint(col, row));
        // One notch is 120 units of angle delta, so a negative count turns the wheel toward the
        // user.
        QWheelEvent event(at, window.mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(window.windowHandle(), &event);
        // Lets the window handle whatever the event queued before the test reads the song.
        QCoreApplication::processEvents();
    }

    int VelocityAtStep(int step) const { return driver.CurrentSong().VelGrid[0][step]; }
    QString Label() const { return driver.Control<QLabel>(QStringLiteral("InstLabel"))->text(); }
    QRgb FillAt(int col, int row) const {
        const QPoint centre = WindowDriver::CellPoint(col, row);
        // Samples the board image 4 pixels up and left of the cell centre.
        return driver.BoardImage().pixel(centre.x() - 4, centre.y() - 4);
    }

    WindowDriver driver;
    Form1& window;
};

TEST_F(VelocityTest, AltWheelOverANoteChangesItsVelocityAsOneStepAndTheBoardShowsIt) {
    // A drag over cells 2 to 4 in view row 5 draws one note.
    driver.DragCells(2, 4, 5); // a note of steps 2..4
    ASSERT_TRUE(HoldsNote(driver.CurrentSong().NoteGrid[0][2]));
    const QRgb full = FillAt(3, 5);
    driver.HoverCell(3, 5);
    EXPECT_EQ(Label(), QStringLiteral("0 Acoustic Grand Piano")) << "127 is not told";

    // Two notches lower 127 to 111, at 8 per notch. With Shift added, three notches lower 111 to
    // 108, at 1 per notch.
    Wheel(3, 5, -2, Qt::AltModifier);
    EXPECT_EQ(VelocityAtStep(2), 111);
    EXPECT_EQ(VelocityAtStep(4), 111) << "every cell of the note";
    Wheel(4, 5, -3, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(VelocityAtStep(2), 108);
    EXPECT_EQ(Label(), QStringLiteral("0 Acoustic Grand Piano, velocity 108"));
    EXPECT_NE(FillAt(3, 5), full);
    EXPECT_GT(qRed(FillAt(3, 5)) + qGreen(FillAt(3, 5)) + qBlue(FillAt(3, 5)),
              qRed(full) + qGreen(full) + qBlue(full))
        << "a soft note's fill is lighter";

    // Forty notches would go far below zero, but the velocity stops at 1.
    Wheel(3, 5, -40, Qt::AltModifier);
    EXPECT_EQ(VelocityAtStep(2), 1) << "held to 1";
    EXPECT_EQ(window.Menu().mUndo->text(), QStringLiteral("&Undo Velocity"));
    window.Menu().mUndo->trigger();
    // All three wheel turns are undone together, back to 127.
    EXPECT_EQ(VelocityAtStep(2), 127) << "the turns over one note are one step";
    EXPECT_TRUE(HoldsNote(driver.CurrentSong().NoteGrid[0][2]));
    EXPECT_EQ(FillAt(3, 5), full);

    const int firstStep = driver.View().FirstStep();
    const int firstRow = driver.View().FirstRow();
    // Alt+wheel away from any note changes nothing and does not scroll instead, so the last
    // history step is still the drawn note.
    Wheel(8, 5, -1, Qt::AltModifier); // no note there: the view does not scroll either
    EXPECT_EQ(driver.View().FirstStep(), firstStep);
    EXPECT_EQ(driver.View().FirstRow(), firstRow);
    EXPECT_EQ(window.Menu().mUndo->text(), QStringLiteral("&Undo Draw Note"));
}

TEST_F(VelocityTest, SetVelocityAsksForTheNumberAndSetsTheEditTracksNotes) {
    driver.DragCells(2, 4, 5);
    // A second note at step 7, so Set Velocity without a selection covers both notes.
    driver.ClickCell(7, 6);
    EXPECT_EQ(window.Menu().mSetVelocity->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+V")));
    window.Menu().mSetVelocity->trigger();
    auto* box = window.findChild<NumberDialog*>(QStringLiteral("SetVelocityDialog"));
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isVisible());
    auto* field = box->findChild<QLineEdit*>(QStringLiteral("VelocityField"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), QStringLiteral("127"));
    QTest::keyClicks(field, QStringLiteral("0"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(box->isVisible()) << "0 is refused";
    EXPECT_EQ(VelocityAtStep(2), 127);
    // Selecting the text first makes the typed 40 replace it.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("40"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(VelocityAtStep(2), 40);
    EXPECT_EQ(VelocityAtStep(7), 40);
    EXPECT_EQ(window.Menu().mUndo->text(), QStringLiteral("&Undo Set Velocity"));

    window.Menu().mSetVelocity->trigger();
    // The field opens at the first note's velocity, now 40.
    EXPECT_EQ(field->text(), QStringLiteral("40"));
    // Escape cancels without changing the song, so the undo below reverts the earlier Set Velocity
    // step.
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(VelocityAtStep(2), 40);
    window.Menu().mUndo->trigger();
    EXPECT_EQ(VelocityAtStep(7), 127);
}

TEST(VelocityWindowTest, ATrackWithoutNotesIsToldSo) {
    // A new window's edit track 0 holds no notes, so the message names track 1.
    WindowDriver driver;
    driver.Window().Menu().mSetVelocity->trigger();
    EXPECT_EQ(driver.Test().dialogs.messages, QStringList{QStringLiteral("Track 1 has no notes.")});
}

} // namespace
} // namespace tolvane
