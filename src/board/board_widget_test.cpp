/*
 * Checks that BoardWidget turns press, move and release into signals with button bits, drops other
 * buttons, accepts every key, keeps the focus against Tab, sets the pointer shapes and shows the
 * surface's image pixel for pixel. One QApplication is shared by all tests: the fixture's suite
 * setup creates it on first use, and the global environment deletes it after the last test. Each
 * test's SetUp draws a default board, so the surface has an image before the widget reads it.
 */
#include "board/board_widget.h"

#include "board/board_surface.h"
#include "board/row_labels.h"
#include "board/view_model.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

// The application object is made by the first widget test and destroyed before the process exits:
// Qt's own teardown at exit expects it gone by then.
class ApplicationEnvironment : public testing::Environment {
public:
    static void Ensure() {
        if (app_ == nullptr) {
            app_ = new QApplication(argc_, argv_);
        }
    }
    void TearDown() override {
        delete app_;
        app_ = nullptr;
    }

private:
    // QApplication keeps using argc and argv for its whole life, so they are static rather than
    // locals of Ensure.
    static inline int argc_ = 1;
    static inline char name_[] = "board_tests";
    static inline char* argv_[] = {name_, nullptr};
    static inline QApplication* app_ = nullptr;
};

// Registered during static initialisation; gtest takes ownership and calls TearDown once, after
// every test has run.
[[maybe_unused]] testing::Environment* const applicationEnvironment =
    testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

class BoardWidgetTest : public testing::Test {
protected:
    // Runs before any fixture object is built, and each fixture's widget member needs a
    // QApplication to exist when it is constructed.
    static void SetUpTestSuite() { ApplicationEnvironment::Ensure(); }

    // A default view and empty song give the surface a board image that sizeHint and paintEvent
    // can read.
    void SetUp() override {
        Song song;
        const ViewModel view;
        surface.DrawBoard(song, view, RowLabels{}.FillSideBar(view).RowIsSharp, BoardMarks{},
                          false);
    }

    // sendEvent delivers the event synchronously, so the spies have counted the signals by the
    // time this returns.
    void Send(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, widget.mapToGlobal(at), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &event);
    }

    BoardSurface surface;
    // Declared after surface, so the widget's reference is bound to an already constructed
    // surface.
    BoardWidget widget{surface};
};

TEST_F(BoardWidgetTest, PressMoveAndReleaseArriveInBoardPixels) {
    QSignalSpy pressed(&widget, &BoardWidget::MousePressed);
    QSignalSpy moved(&widget, &BoardWidget::MouseMoved);
    QSignalSpy released(&widget, &BoardWidget::MouseReleased);

    // Traced: this press gives 1,1; the move holding left and right gives 3; the right release
    // with left still held gives 2,1; the left release gives 1,0.
    Send(QEvent::MouseButtonPress, {20.5, 30.25}, Qt::LeftButton, Qt::LeftButton);
    // Coordinates outside the widget, including negative ones, are forwarded unchanged.
    Send(QEvent::MouseMove, {-30.0, 500.0}, Qt::NoButton, Qt::LeftButton | Qt::RightButton);
    Send(QEvent::MouseButtonRelease, {700.0, 10.0}, Qt::RightButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, {700.0, 10.0}, Qt::LeftButton, Qt::NoButton);
    Send(QEvent::MouseButtonPress, {1.0, 2.0}, Qt::MiddleButton, Qt::MiddleButton);
    Send(QEvent::MouseMove, {3.0, 4.0}, Qt::NoButton, Qt::NoButton);

    ASSERT_EQ(pressed.count(), 2);
    EXPECT_EQ(pressed[0], (QList<QVariant>{20.5, 30.25, 1, 1}));
    EXPECT_EQ(pressed[1], (QList<QVariant>{1.0, 2.0, 4, 4}));
    ASSERT_EQ(moved.count(), 2);
    EXPECT_EQ(moved[0], (QList<QVariant>{-30.0, 500.0, 3}));
    EXPECT_EQ(moved[1], (QList<QVariant>{3.0, 4.0, 0}));
    ASSERT_EQ(released.count(), 2);
    EXPECT_EQ(released[0], (QList<QVariant>{700.0, 10.0, 2, 1}));
    EXPECT_EQ(released[1], (QList<QVariant>{700.0, 10.0, 1, 0}));
}

TEST_F(BoardWidgetTest, OtherButtonsAreNotForwarded) {
    QSignalSpy pressed(&widget, &BoardWidget::MousePressed);
    QSignalSpy released(&widget, &BoardWidget::MouseReleased);
    // BackButton maps to no bit, so neither the press nor the release is emitted.
    Send(QEvent::MouseButtonPress, {5.0, 5.0}, Qt::BackButton, Qt::BackButton);
    Send(QEvent::MouseButtonRelease, {5.0, 5.0}, Qt::BackButton, Qt::NoButton);
    EXPECT_EQ(pressed.count(), 0);
    EXPECT_EQ(released.count(), 0);
}

TEST_F(BoardWidgetTest, KeysAreSwallowed) {
    // Tab is included because it reaches keyPressEvent once focusNextPrevChild declines it.
    for (const int key :
         {int{Qt::Key_A}, int{Qt::Key_Left}, int{Qt::Key_Tab}, int{Qt::Key_Space}}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &press);
        EXPECT_TRUE(press.isAccepted()) << key;
    }
}

TEST_F(BoardWidgetTest, HoldsTheFocusAgainstTab) {
    QWidget window;
    // The layout parents the board and the edit to window, so they are deleted with it.
    auto* layout = new QVBoxLayout(&window);
    auto* board = new BoardWidget(surface);
    auto* edit = new QLineEdit;
    layout->addWidget(board);
    layout->addWidget(edit);
    window.show();
    window.activateWindow();
    // Keyboard focus only takes effect in an active window, so the test waits for activation
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(board->focusPolicy(), Qt::StrongFocus);
    board->setFocus();
    ASSERT_TRUE(board->hasFocus());

    QTest::keyClick(board, Qt::Key_Tab);
    // Shift+Tab arrives as Key_Backtab; the edit next to the board would take the focus if either
    // key moved it.
    QTest::keyClick(board, Qt::Key_Backtab, Qt::ShiftModifier);

    EXPECT_TRUE(board->hasFocus());
}

TEST_F(BoardWidgetTest, PointerShapes) {
    widget.SetPointer(BoardPointer::Crosshair);
    EXPECT_EQ(widget.cursor().shape(), Qt::CrossCursor);
    widget.SetPointer(BoardPointer::Arrow);
    EXPECT_EQ(widget.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(BoardWidgetTest, ShowsTheBoardImage) {
    // grab() renders through paintEvent, so the result shows what a real repaint copies to the
    // screen.
    widget.resize(widget.sizeHint());
    EXPECT_EQ(widget.sizeHint(), QSize(641, 401));
    // Converted to RGB32 so the grabbed image and the surface's image are compared in one pixel
    // format.
    const QImage shown = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, surface.MusicBox());
}

} // namespace
} // namespace tolvane
