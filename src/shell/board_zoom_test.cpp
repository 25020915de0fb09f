// The zoom in the window, with real keys, wheel turns and mouse presses: View > Zoom In, Zoom Out,
// Actual Size and Whole Song, Ctrl+wheel around the pointer, the tools and play at a zoom, and the
// zoom remembered for the next run.

#include "platform/options_store.h"
#include "shell/board_zoom.h"
#include "shell/play_window_fixture.h"
#include "shell/row_label_bar.h"

#include <QWheelEvent>

namespace tolvane::play_window {
namespace {

constexpr QRgb BeatBlue = 0xFF44CCFF;

class BoardZoomTest : public PlayWindowTest {
protected:
    BoardZoomTest() { ResizeInner(1000, 565); } // 58 columns, 25 rows at Actual Size

    const ViewModel& View() const { return board.View(); }
    int StepWidth() const { return View().Cells().Columns.Sixteenths(); }
    int RowHeight() const { return View().Cells().Rows.Sixteenths(); }

    void Keys(const char* keys) {
        QTest::keySequence(&window, QKeySequence(QString::fromLatin1(keys)));
        QCoreApplication::processEvents();
    }

    // The wheel turned by `notches` over board pixel (x, y), entering through the window as the
    // platform's wheel events do.
    void Wheel(int x, int y, int notches, Qt::KeyboardModifiers modifiers) {
        const QPoint at = window.Board()->mapTo(&window, QPoint(x, y));
        QWheelEvent event(at, window.mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(window.windowHandle(), &event);
        QCoreApplication::processEvents();
    }

    QPoint OnBoard(int x, int y) { return window.Board()->mapTo(&window, QPoint(x, y)); }

    // The visible ruler labels as (caption, x on the board).
    std::vector<std::pair<QString, int>> RulerLabels() {
        std::vector<std::pair<QString, int>> shown;
        for (int k = 0;; ++k) {
            auto* label = window.findChild<QLabel*>(QStringLiteral("TopBar_%1").arg(k));
            if (label == nullptr) {
                return shown;
            }
            if (!label->isHidden()) {
                shown.emplace_back(label->text(), label->x() - 40);
            }
        }
    }

    QString SideBarText() { return Control<RowLabelBar>(QStringLiteral("SideBar"))->text(); }

    // What the window shows around the board follows the view: the scroll bars stand at the
    // middle step and row, every ruler label stands on a beat line of its beat, far enough from
    // the next, and the board is as large as the view's cells.
    void ExpectTheWindowFollowsTheView() {
        const ViewModel& view = View();
        EXPECT_EQ(Bar("HScroll1")->value(), view.FirstStep() + (view.ViewLastCol() + 1) / 2);
        EXPECT_EQ(Bar("VScroll1")->value(), view.FirstRow() + (view.ViewLastRow() + 1) / 2);
        EXPECT_EQ(Bar("HScroll1")->pageStep(), view.ViewLastCol() + 1);
        EXPECT_EQ(window.Board()->size(), QSize(view.W(), view.H()));
        const QImage& image = board.Surface().MusicBox();
        int previous = -1000;
        for (const auto& [caption, x] : RulerLabels()) {
            const int step = view.FirstStep() + view.Cells().Columns.IndexAt(x);
            EXPECT_EQ(caption, QString::number(step / 4));
            if (step != window.Edit().InsertPos) { // the marker's frame covers that line
                EXPECT_EQ(image.pixel(x, 0), BeatBlue) << caption.toStdString() << " at " << x;
            }
            EXPECT_GE(x - previous, 32);
            previous = x;
        }
        EXPECT_FALSE(RulerLabels().empty());
    }
};

TEST_F(BoardZoomTest, TheKeysZoomAndActualSizeBringsBackTheSameBoard) {
    Song song;
    PutNote(song, 0, 60, 3, 9, 0);
    PutNote(song, 1, 58, 40, 50, 0);
    Open(song);
    const QImage before = board.Surface().MusicBox().copy();
    const auto rulerBefore = RulerLabels();
    const QString sideBarBefore = SideBarText();

    const struct {
        const char* keys;
        int stepWidth; // sixteenths of a pixel
    } presses[] = {
        {"Ctrl+=", 384}, {"Ctrl++", 512}, {"Ctrl+-", 384},
        {"Ctrl+-", 256}, {"Ctrl+-", 192}, {"Ctrl+Shift+F", 309}, // steps 3 to 50 in 928 pixels
        {"Ctrl+=", 384}, {"Ctrl+0", 256},
    };
    for (const auto& press : presses) {
        SCOPED_TRACE(press.keys);
        Keys(press.keys);
        EXPECT_EQ(StepWidth(), press.stepWidth);
        EXPECT_EQ(RowHeight(), 256);
        ExpectTheWindowFollowsTheView();
    }
    // Whole Song put step 3 first; the insertion marker (step 0) left the view, so the keys kept
    // the first step.
    EXPECT_EQ(View().FirstStep(), 3);
    Bar("HScroll1")->setValue(Bar("HScroll1")->minimum());
    EXPECT_EQ(board.Surface().MusicBox(), before);
    EXPECT_EQ(RulerLabels(), rulerBefore);
    EXPECT_EQ(SideBarText(), sideBarBefore);
}

TEST_F(BoardZoomTest, WholeSongOfAnEmptySongShowsAsMuchOfTheGridAsTheWindowHolds) {
    Keys("Ctrl+Shift+F");
    // The window snapped around 58 columns: 928 pixels, a step each.
    EXPECT_EQ(StepWidth(), 16);
    EXPECT_EQ(View().FirstStep(), 0);
    EXPECT_EQ(View().ViewLastCol(), 927);
    ExpectTheWindowFollowsTheView();
    ResizeInner(1920, 565);
    Keys("Ctrl+Shift+F");
    EXPECT_EQ(View().LastStep(), 1000);
    ExpectTheWindowFollowsTheView();
}

TEST_F(BoardZoomTest, CtrlWheelZoomsAroundThePointer) {
    Bar("HScroll1")->setValue(200 + Bar("HScroll1")->minimum());
    Bar("VScroll1")->setValue(40 + Bar("VScroll1")->minimum());
    const int x = 16 * 30 + 5;
    const int y = 16 * 10 + 3;
    const int step = 200 + 30;
    const int row = 40 + 10;
    const struct {
        int notches;
        Qt::KeyboardModifiers modifiers;
        int stepWidth, rowHeight;
    } turns[] = {
        {1, Qt::ControlModifier, 384, 256},
        {2, Qt::ControlModifier, 768, 256},
        {-5, Qt::ControlModifier, 128, 256},
        {1, Qt::ControlModifier | Qt::ShiftModifier, 128, 320},
        {-3, Qt::ControlModifier | Qt::ShiftModifier, 128, 160},
    };
    for (const auto& turn : turns) {
        Wheel(x, y, turn.notches, turn.modifiers);
        EXPECT_EQ(StepWidth(), turn.stepWidth);
        EXPECT_EQ(RowHeight(), turn.rowHeight);
        EXPECT_EQ(View().FirstStep() + View().Cells().Columns.IndexAt(x), step);
        EXPECT_EQ(View().FirstRow() + View().Cells().Rows.IndexAt(y), row);
        ExpectTheWindowFollowsTheView();
    }
    // Rows of 10 pixels: the side bar's lines follow them, the labels thinned.
    auto* sideBar = Control<RowLabelBar>(QStringLiteral("SideBar"));
    EXPECT_EQ(sideBar->LineHeight(), 10);
    EXPECT_TRUE(SideBarText().contains(QStringLiteral("\r\n\r\n")));
}

TEST_F(BoardZoomTest, ANoteDrawnAtAZoomLandsOnTheStepsUnderThePointer) {
    Wheel(100, 100, -3, Qt::ControlModifier); // 6-pixel steps
    ASSERT_EQ(StepWidth(), 96);
    Bar("HScroll1")->setValue(300 + Bar("HScroll1")->minimum());
    ASSERT_EQ(View().FirstStep(), 300);
    QWindow* handle = window.windowHandle();
    // From x 6 * 20 + 1 (step 320) to 6 * 27 + 5 (step 327), in row 55 + 4.
    QTest::mousePress(handle, Qt::LeftButton, {}, OnBoard(121, 16 * 4 + 8));
    // A zoom asked for during the drag waits for nothing: it does not happen.
    Keys("Ctrl+=");
    EXPECT_EQ(StepWidth(), 96);
    QTest::mouseMove(handle, OnBoard(140, 16 * 4 + 8));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, OnBoard(167, 16 * 4 + 8));
    const Song& song = window.CurrentSong();
    EXPECT_EQ(song.NoteGrid[0][319], EmptyCell);
    EXPECT_EQ(song.NoteGrid[0][320], StartCell(59));
    EXPECT_EQ(song.NoteGrid[0][327], ContinuationCell(59));
    EXPECT_EQ(song.NoteGrid[0][328], EmptyCell);
    // A press on the ruler sets the start position under the pointer.
    QTest::mouseClick(Control(QStringLiteral("TopBarOverlay")), Qt::LeftButton, {},
                      QPoint(6 * 50 + 2, 8));
    EXPECT_EQ(window.Edit().InsertPos, 350);
    // The hatched marker spans its column and the next grid line.
    const QImage& image = board.Surface().MusicBox();
    EXPECT_EQ(image.pixel(300, 3), 0xFFFF0000);
    EXPECT_EQ(image.pixel(306, 3), 0xFFFF0000);
    EXPECT_NE(image.pixel(307, 3), 0xFFFF0000);
}

TEST_F(BoardZoomTest, PlayPagesByWhatIsInViewAndWholeSongKeepsTheCursorInIt) {
    Song song;
    PutNote(song, 0, 60, 0, 30, 0);
    Open(song);
    for (int i = 0; i < 4; ++i) {
        Keys("Ctrl+=");
    }
    ASSERT_EQ(StepWidth(), 1024); // 14 columns of 64 pixels
    ASSERT_EQ(View().ViewLastCol(), 13);
    ClickPlay();
    for (int s = 0; s < 15; ++s) {
        Step();
    }
    // Step 14 was the first after the view's last column: the view paged to it.
    EXPECT_EQ(View().FirstStep(), 14);
    EXPECT_EQ(board.CursorCol(), 0);
    EXPECT_EQ(board.Surface().MusicBox().pixel(64, 5), Green);
    EXPECT_EQ(board.Surface().MusicBox().pixel(0, 5), Green);
    // Whole Song during play: the whole song in view, the cursor at its step's column.
    Keys("Ctrl+Shift+F");
    Step();
    EXPECT_EQ(View().FirstStep(), 0);
    EXPECT_EQ(board.CursorCol(), 15);
    const int left = View().Cells().Columns.Edge(15);
    EXPECT_EQ(board.Surface().MusicBox().pixel(left, 5), Green);
    ClickStop();
    PlayToEnd();
}

TEST_F(BoardZoomTest, TheZoomIsRememberedForTheNextRun) {
    Keys("Ctrl+=");
    Wheel(10, 10, -1, Qt::ControlModifier | Qt::ShiftModifier);
    const QString config = test.folder.filePath(QStringLiteral("config"));
    EXPECT_EQ(OptionsStore::InFolder(config).Value(QLatin1String(BoardZoomKey)),
              QStringLiteral("384x192"));

    TestWindowOptions options;
    options.configDir = config;
    TestWindow next(options);
    next.window->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(next.window->BoardView().View().Cells(), (CellGrid{CellScale(384), CellScale(192)}));

    // A damaged value is held to what the board draws.
    ASSERT_TRUE(OptionsStore::InFolder(config).SetValue(QLatin1String(BoardZoomKey),
                                                        QStringLiteral("9999x3")));
    TestWindow damaged(options);
    EXPECT_EQ(damaged.window->BoardView().View().Cells(),
              (CellGrid{CellScale(1024), CellScale(128)}));
}

} // namespace
} // namespace tolvane::play_window
