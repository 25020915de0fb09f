// Playing as a musician does: Space to play and stop, Loop Play, and the mouse wheel on the board,
// in the window with real key, mouse and wheel events and a play clock that moves step by step.

#include "shell/play_window_fixture.h"
#include "shell/row_label_bar.h"

#include <QComboBox>
#include <QDialog>
#include <QListView>
#include <QWheelEvent>

#include <functional>

namespace tolvane::play_window {
namespace {

class SpaceLoopWheelTest : public PlayWindowTest {
protected:
    SpaceLoopWheelTest() { ResizeInner(710, 565); } // 40 columns, 25 rows

    void PressSpace(QWidget* target = nullptr) {
        QTest::keyClick(target != nullptr ? target : window.Board(), Qt::Key_Space);
    }

    // The wheel turned over a point of a widget, entering through the window as the platform's
    // wheel events do.
    void Wheel(QWidget* over, QPoint angleDelta, Qt::KeyboardModifiers modifiers = {}) {
        const QPoint at = over->mapTo(&window, QPoint(over->width() / 2, over->height() / 2));
        QWheelEvent event(at, window.mapToGlobal(at), QPoint(), angleDelta, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(window.windowHandle(), &event);
        QCoreApplication::processEvents();
    }

    // Selects view columns `from` to `to` with the Select Area tool, as the mouse does.
    void SelectColumns(int from, int to) {
        QTest::mouseClick(Button("FunctionBut_2"), Qt::LeftButton);
        QWindow* handle = window.windowHandle();
        auto at = [this](int col) {
            return window.Board()->mapTo(&window, QPoint(16 * col + 8, 40));
        };
        QTest::mousePress(handle, Qt::LeftButton, {}, at(from));
        for (int col = from + 1; col <= to; ++col) {
            QTest::mouseMove(handle, at(col));
        }
        QTest::mouseRelease(handle, Qt::LeftButton, {}, at(to));
        ASSERT_EQ(window.Edit().SelStart, board.View().FirstStep() + from);
        ASSERT_EQ(window.Edit().SelEnd, board.View().FirstStep() + to);
    }

    QAction* LoopPlay() { return window.Menu().mLoopPlay; }
};

// --- Space

TEST_F(SpaceLoopWheelTest, SpacePlaysAndStopsAsTheButtonsDo) {
    Song song;
    PutNote(song, 0, 60, 0, 50, 0);
    Open(song);
    PressSpace();
    EXPECT_TRUE(window.IsPlaying());
    EXPECT_TRUE(Button("PlayAndStop_0")->isChecked());
    Step(); // step 0 at 125
    Step(); // step 1 at 250
    PressSpace();
    EXPECT_FALSE(window.IsPlaying());
    EXPECT_TRUE(Button("PlayAndStop_1")->isChecked());
    EXPECT_TRUE(Button("RewindBut")->isEnabled());
    PressSpace(); // while play finishes: as a click on Play then, nothing
    EXPECT_FALSE(window.IsPlaying());
    EXPECT_TRUE(Button("PlayAndStop_1")->isChecked());
    PlayToEnd();
    EXPECT_EQ(Sent(), (QStringList{"125: B0 00 00", "125: B0 20 00", "125: C0 00", "125: 90 43 7F",
                                   "500: 80 43 00"}));
    EXPECT_TRUE(window.Board()->hasFocus());

    PressSpace(); // and again from the start
    EXPECT_TRUE(window.IsPlaying());
    PressSpace();
    PlayToEnd();
}

TEST_F(SpaceLoopWheelTest, SpaceIsTheWindowsButNotInsideAnOpenMenuOrDialog) {
    Song song;
    PutNote(song, 0, 60, 0, 50, 0);
    Open(song);
    auto* list = Control<QComboBox>(QStringLiteral("Combo1"));
    QDialog dialog(&window);
    dialog.setModal(true);
    const struct {
        const char* where;
        std::function<QWidget*()> open;
        std::function<void()> close;
        bool plays;
    } cases[] = {
        {"the instrument list has the focus",
         [&]() -> QWidget* {
             list->setFocus();
             return list;
         },
         [] {}, true},
        {"the File menu is open",
         [&]() -> QWidget* {
             window.Menu().mFile->popup(window.mapToGlobal(QPoint(10, 10)));
             return window.Menu().mFile;
         },
         [&] { window.Menu().mFile->close(); }, false},
        {"a dialog is open",
         [&]() -> QWidget* {
             dialog.show();
             QApplication::setActiveWindow(&dialog);
             return &dialog;
         },
         [&] {
             dialog.close();
             QApplication::setActiveWindow(&window);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        QWidget* target = c.open();
        QCoreApplication::processEvents();
        PressSpace(target);
        EXPECT_EQ(window.IsPlaying(), c.plays);
        EXPECT_FALSE(list->view()->isVisible()) << "Space opened the instrument list";
        c.close();
        if (window.IsPlaying()) {
            ClickStop();
        }
        if (window.PlayInProgress()) {
            PlayToEnd();
        }
    }
}

// --- Loop Play

TEST_F(SpaceLoopWheelTest, LoopPlayRepeatsFromTheStartPositionToTheSongsEnd) {
    Song song;
    PutNote(song, 0, 60, 1, 3, 0);  // from before the start position into the range
    PutNote(song, 1, 64, 4, 5, 24); // up to the song's end
    Open(song);
    ClickRuler(2);
    QTest::keySequence(&window, QKeySequence(QStringLiteral("Ctrl+L")));
    ASSERT_TRUE(LoopPlay()->isChecked());
    ClickPlay();
    const int cursorCols[] = {2, 3, 4, 5, 2, 3};
    for (const int col : cursorCols) {
        Step();
        ExpectCursorAt(col);
    }
    PressSpace();
    Step(); // step 4 is still sent, then the final wait
    Step();
    EXPECT_FALSE(window.PlayInProgress());
    ExpectNoCursor();
    EXPECT_EQ(Sent(), (QStringList{
                          "375: 80 43 00", // step 4: the note begun before step 2 ends
                          "375: B1 00 00", "375: B1 20 00", "375: C1 18", "375: 91 3F 7F",
                          "625: 81 3F 00", // the wrap: what sounds ends, then step 2 again
                          "875: 80 43 00", "875: B1 00 00", "875: B1 20 00", "875: C1 18",
                          "875: 91 3F 7F",  // step 4 after Stop
                          "1000: 81 3F 00", // the final wait
                      }));
    EXPECT_EQ(window.Edit().InsertPos, 2);
}

TEST_F(SpaceLoopWheelTest, ASelectionIsTheLoopAndTheViewPagesBackToItsStart) {
    Song song;
    PutNote(song, 2, 70, 0, 60, 0);
    Open(song);
    QScrollBar* h = Bar("HScroll1");
    h->setValue(20 + 20);  // steps 20 to 59 in view
    SelectColumns(16, 25); // steps 36 to 45
    LoopPlay()->trigger();
    h->setValue(100 + 20); // the view away from the range
    ClickPlay();
    EXPECT_EQ(board.View().FirstStep(), 36);
    for (int step = 36; step <= 45; ++step) {
        Step();
        EXPECT_EQ(board.View().FirstStep(), 36);
    }
    h->setValue(100 + 20); // the user looks ahead; the wrap brings the view back
    Step();
    EXPECT_EQ(board.View().FirstStep(), 36);
    EXPECT_EQ(h->value(), 36 + 20);
    EXPECT_EQ(FirstRulerLabel(), QStringLiteral("9@40"));
    ExpectCursorAt(0);
    ClickStop();
    PlayToEnd();
    // The long note is a continuation at every step of the range, so nothing sounds; it is ended
    // at the wrap and at the end all the same.
    EXPECT_EQ(Sent(), (QStringList{"1375: 82 39 00", "1625: 82 39 00"}));
}

TEST_F(SpaceLoopWheelTest, TurningLoopPlayOffOrOnDuringPlayActsOnThePassUnderWay) {
    Song song;
    PutNote(song, 0, 60, 0, 0, 0);
    PutNote(song, 0, 62, 3, 3, 0);
    Open(song);
    const struct {
        const char* what;
        bool loopAtStart;
        int toggleAfterSteps;
        int stepsPlayed; // until play ends by itself
    } cases[] = {
        {"off in the second pass: it runs to the song's end", true, 6, 8},
        // The fifth step time, when the wrap was due, is the final wait.
        {"off after the range's last step: the wrap does not come", true, 4, 5},
        {"on during a plain play: it repeats from the start position", false, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LoopPlay()->setChecked(c.loopAtStart);
        ClickPlay();
        int steps = 0;
        while (window.IsPlaying() && steps < 12) {
            Step();
            ++steps;
            if (steps == c.toggleAfterSteps) {
                QTest::keySequence(&window, QKeySequence(QStringLiteral("Ctrl+L")));
            }
        }
        if (c.stepsPlayed > 0) {
            EXPECT_EQ(steps, c.stepsPlayed);
        } else {
            EXPECT_TRUE(window.IsPlaying()) << "still looping after " << steps << " steps";
            ClickStop();
        }
        PlayToEnd();
    }
    LoopPlay()->setChecked(false);
}

// --- The wheel

TEST_F(SpaceLoopWheelTest, TheWheelScrollsRowsAndStepsThroughTheScrollBars) {
    QScrollBar* h = Bar("HScroll1");
    QScrollBar* v = Bar("VScroll1");
    auto* sideBar = Control<RowLabelBar>(QStringLiteral("SideBar"));
    v->setValue(60);
    h->setValue(100);
    const struct {
        const char* what;
        QPoint delta;
        Qt::KeyboardModifiers modifiers;
        int rows, steps;
    } cases[] = {
        {"a notch down", {0, -120}, {}, 3, 0},
        {"two notches up", {0, 240}, {}, -6, 0},
        {"Shift, a notch down", {0, -120}, Qt::ShiftModifier, 0, 4},
        {"Shift, a notch up", {0, 120}, Qt::ShiftModifier, 0, -4},
        {"a horizontal wheel", {-240, 0}, {}, 0, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int firstRow = board.View().FirstRow();
        const int firstStep = board.View().FirstStep();
        const QString labels = sideBar->text();
        const int redraws = board.Redraws();
        Wheel(window.Board(), c.delta, c.modifiers);
        EXPECT_EQ(board.View().FirstRow(), firstRow + c.rows);
        EXPECT_EQ(board.View().FirstStep(), firstStep + c.steps);
        EXPECT_EQ(v->value(), board.View().FirstRow() + board.View().VScrollBias());
        EXPECT_EQ(h->value(), board.View().FirstStep() + board.View().HScrollBias());
        // The bars' Change processing ran: the row names and the board follow.
        EXPECT_EQ(sideBar->text() != labels, c.rows != 0);
        EXPECT_EQ(board.Redraws() > redraws, c.rows != 0 || c.steps != 0);
    }
    // At the ends the bars hold the view.
    for (int i = 0; i < 50; ++i) {
        Wheel(window.Board(), {0, 120});
    }
    EXPECT_EQ(board.View().FirstRow(), 0);
}

TEST_F(SpaceLoopWheelTest, TheWheelScrollsDuringPlayAndTheCursorFollowsAsAfterADrag) {
    Song song;
    PutNote(song, 0, 60, 0, 30, 0);
    Open(song);
    ClickPlay();
    Step();
    Wheel(window.Board(), {0, -120});
    EXPECT_EQ(board.View().FirstRow(), 55 + 3);
    EXPECT_TRUE(board.View().BoardDirty());
    Step();
    ExpectCursorAt(1);
    Wheel(window.Board(), {0, -120}, Qt::ShiftModifier); // ahead of the play position
    EXPECT_EQ(board.View().FirstStep(), 4);
    Step();
    EXPECT_EQ(board.View().FirstStep(), 4);
    ClickStop();
    PlayToEnd();
}

} // namespace
} // namespace tolvane::play_window
