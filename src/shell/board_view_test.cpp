// The board as the window shows it: fitting to the window's size, the controls around the board,
// the two scroll bars moving the view with the ruler and the row labels, and the alpha-blending
// option with its settings file.

#include "board/board_widget.h"
#include "shell/board_controller.h"
#include "shell/row_label_bar.h"
#include "test_support/test_window.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace tolvane {
namespace {

// Opaque ARGB values compared directly with the board image's pixels; the top byte is alpha.
constexpr QRgb White = 0xFFFFFFFF;
constexpr QRgb SharpGrey = 0xFFE0E0E0;
constexpr QRgb BeatBlue = 0xFF44CCFF; // R 68, G 204, B 255
constexpr QRgb MarkerRed = 0xFFFF0000;

// The label of grid row r, worked out here independently of the program's tables.
QString RowName(int row) {
    // Indexed by note % 12, starting from C.
    static const char* const names[] = {"C",  "C#", "D",  "D#", "E",  "F",
                                        "F#", "G",  "G#", "A",  "A#", "B"};
    // Row 0 is note 127, and the rows count down. Example: row 55 is note 72, i.e. octave 6 and
    // index 0, giving "6C".
    const int note = 127 - row;
    return QString::number(note / 12) + QString::fromLatin1(names[note % 12]);
}

// (100 x source + 155 x destination) / 255 per channel.
QRgb Blended(QRgb source, QRgb destination) {
    // Integer division truncates. Example: Blended(MarkerRed, White) gives red (100*255 +
    // 155*255)/255 = 255 and green or blue 155*255/255 = 155.
    auto channel = [](int s, int d) { return (100 * s + 155 * d) / 255; };
    return qRgb(channel(qRed(source), qRed(destination)),
                channel(qGreen(source), qGreen(destination)),
                channel(qBlue(source), qBlue(destination)));
}

// Counts the resize events of one widget.
class ResizeCounter : public QObject {
public:
    // The counter installs itself as the widget's event filter, so counting starts at construction
    // and ends with the counter.
    explicit ResizeCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            ++count;
        }
        // Returning false lets every event through to the widget.
        return false;
    }
};

class BoardViewTest : public testing::Test {
protected:
    // Members are initialised in declaration order (test, window, board), so the references bind
    // to the window that test created. Showing the window and processing events lets the first
    // layout settle before any test reads geometry.
    explicit BoardViewTest(const TestWindowOptions& options = {})
        : test(options), window(*test.window), board(window.BoardView()) {
        window.show();
        QCoreApplication::processEvents();
    }

    template <typename T = QWidget> T* Control(const QString& name) {
        // EXPECT rather than ASSERT: a missing control is reported and nullptr is returned, which
        // callers must check.
        T* control = window.findChild<T*>(name);
        EXPECT_NE(control, nullptr) << name.toStdString();
        return control;
    }

    QWidget* Client() { return window.centralWidget(); }
    QScrollBar* HScroll1() { return Control<QScrollBar>(QStringLiteral("HScroll1")); }
    QScrollBar* VScroll1() { return Control<QScrollBar>(QStringLiteral("VScroll1")); }

    // Asks for a window whose client area is `width` x `height` and lets it settle; returns how
    // many times the client area was resized on the way.
    int ResizeInner(int width, int height) {
        ResizeCounter counter(Client());
        // Adds the difference between the wanted and the current client size to the window size,
        // so the frame around the client is kept. Example: client 700 wide, wanted 726 gives
        // window width + 26.
        window.resize(window.size() + QSize(width, height) - Client()->size());
        QCoreApplication::processEvents();
        return counter.count;
    }

    // Reads the board's off-screen image, not the screen.
    QRgb Pixel(int x, int y) const { return board.Surface().MusicBox().pixel(x, y); }

    // The visible ruler labels in order, as "caption@left", and checks that the rest are hidden.
    QStringList RulerLabels() {
        QStringList shown;
        bool hiddenSeen = false;
        // Scans TopBar_0, TopBar_1, … up to the first missing name. Visible labels must all come
        // before hidden ones, each at y 120 and 33 x 17 pixels.
        for (int k = 0;; ++k) {
            auto* label = window.findChild<QLabel*>(QStringLiteral("TopBar_%1").arg(k));
            if (label == nullptr) {
                break;
            }
            if (label->isHidden()) {
                hiddenSeen = true;
                continue;
            }
            EXPECT_FALSE(hiddenSeen) << "TopBar_" << k << " shown after a hidden label";
            EXPECT_EQ(label->y(), 120);
            EXPECT_EQ(label->size(), QSize(33, 17));
            shown << QStringLiteral("%1@%2").arg(label->text()).arg(label->x());
        }
        return shown;
    }

    QStringList ExpectedRulerLabels() const {
        QStringList expected;
        const ViewModel& view = board.View();
        for (int s = view.FirstStep(); s <= view.FirstStep() + view.ViewLastCol(); ++s) {
            // One label per step that is a multiple of 4, captioned s / 4, at x = 40 + 16 *
            // column. Example: first step 1 gives step 4 in column 3, i.e. "1@88".
            if (s % 4 == 0) {
                expected << QStringLiteral("%1@%2").arg(s / 4).arg((s - view.FirstStep()) * 16 +
                                                                   40);
            }
        }
        return expected;
    }

    QString ExpectedSideBar() const {
        QString text;
        for (int i = 0; i <= board.View().ViewLastRow(); ++i) {
            // One name per visible row, from the first row down, each ended by CR LF.
            text += RowName(board.View().FirstRow() + i) + QStringLiteral("\r\n");
        }
        return text;
    }

    // Everything that follows the view: the relations of the view, the controls around the
    // board, the scroll bars, the labels and the image.
    void ExpectFittedToView() {
        const ViewModel& view = board.View();
        // 16 pixels per cell plus one closing line. Example: 40 columns (last column 39) give W =
        // 641.
        const int W = 16 * (view.ViewLastCol() + 1) + 1;
        const int H = 16 * (view.ViewLastRow() + 1) + 1;
        EXPECT_EQ(view.LastStep(), view.FirstStep() + view.ViewLastCol());
        EXPECT_LE(view.LastStep(), 999);
        EXPECT_EQ(view.LastRow(), view.FirstRow() + view.ViewLastRow());
        EXPECT_LE(view.LastRow(), 127);
        // Half the visible count, rounded down: 41 columns give 20, 25 rows give 12.
        EXPECT_EQ(view.HScrollBias(), (view.ViewLastCol() + 1) / 2);
        EXPECT_EQ(view.VScrollBias(), (view.ViewLastRow() + 1) / 2);

        const struct {
            const char* name;
            QRect geometry;
        } layout[] = {
            {"MusicBox", {40, 136, W, H}},          {"SideBar", {8, 136, 33, H + 20}},
            {"Shape1", {8, 136, W + 34, H + 2}},    {"Shape2", {40, 120, W + 20, 17}},
            {"Shape3", {8, 120, 33, 17}},           {"TopBarOverlay", {40, 120, W - 1, 17}},
            {"HScroll1", {40, H + 139, W + 2, 17}}, {"VScroll1", {W + 43, 136, 17, H}},
        };
        for (const auto& control : layout) {
            QWidget* widget = Control(QString::fromLatin1(control.name));
            ASSERT_NE(widget, nullptr);
            EXPECT_EQ(widget->geometry(), control.geometry) << control.name;
        }
        EXPECT_EQ(board.Surface().MusicBox().size(), QSize(W, H));
        const QSize swap = board.Surface().SwapScreen().size(); // made when a copy needs it
        EXPECT_TRUE(swap.width() <= W && swap.height() <= H) << "the back buffer within the board";

        const struct {
            QScrollBar* bar;
            int min, max, pageStep, value;
        } bars[] = {
            {HScroll1(), view.HScrollBias(), 999 - view.ViewLastCol() + view.HScrollBias(),
             view.ViewLastCol() + 1, view.FirstStep() + view.HScrollBias()},
            {VScroll1(), view.VScrollBias(), 127 - view.ViewLastRow() + view.VScrollBias(),
             view.ViewLastRow() + 1, view.FirstRow() + view.VScrollBias()},
        };
        for (const auto& b : bars) {
            EXPECT_EQ(b.bar->minimum(), b.min) << b.bar->objectName().toStdString();
            EXPECT_EQ(b.bar->maximum(), b.max) << b.bar->objectName().toStdString();
            EXPECT_EQ(b.bar->pageStep(), b.pageStep) << b.bar->objectName().toStdString();
            EXPECT_EQ(b.bar->singleStep(), 1) << b.bar->objectName().toStdString();
            EXPECT_EQ(b.bar->value(), b.value) << b.bar->objectName().toStdString();
        }
        EXPECT_EQ(RulerLabels(), ExpectedRulerLabels());
        EXPECT_EQ(Control<RowLabelBar>(QStringLiteral("SideBar"))->text(), ExpectedSideBar());
        ExpectBoardShowsView();
    }

    // Spot checks of the image against the view: a beat line, the shading of each visible row.
    void ExpectBoardShowsView() {
        const ViewModel& view = board.View();
        // A beat line clear of the insertion marker, which stays at step 0.
        const int x = 16 * ((4 - view.FirstStep() % 4) % 4) + (view.FirstStep() == 0 ? 64 : 0);
        // 8 pixels right of the beat line is mid-cell, where only the row shading shows.
        const int plainX = x + 8;
        for (int i = 0; i <= view.ViewLastRow(); ++i) {
            const bool sharp = RowName(view.FirstRow() + i).endsWith(QLatin1Char('#'));
            const int y = 16 * i + 8;
            EXPECT_EQ(Pixel(x, y), BeatBlue) << "row " << i;
            EXPECT_EQ(Pixel(plainX, y), sharp ? SharpGrey : White) << "row " << i;
        }
    }

    TestWindow test;
    Form1& window;
    BoardController& board;
};

TEST_F(BoardViewTest, InnerSizesGiveWholeColumnsAndRowsAndTheWindowSnapsAroundTheBoard) {
    const struct {
        int width, height, lastCol, lastRow;
    } cases[] = {
        {725, 565, 39, 24}, {726, 580, 40, 24}, {741, 581, 40, 25},
        {742, 596, 41, 25}, {900, 597, 50, 26}, {1000, 700, 57, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const int resizes = ResizeInner(c.width, c.height);
        EXPECT_EQ(board.View().ViewLastCol(), c.lastCol);
        EXPECT_EQ(board.View().ViewLastRow(), c.lastRow);
        // The asked size, the snap, and at most a nested correction.
        EXPECT_LE(resizes, 3);
        // The client area now holds the board and its margins exactly, unless that is below the
        // window's minimum width.
        const int W = 16 * (c.lastCol + 1) + 1;
        const int H = 16 * (c.lastRow + 1) + 1;
        // The frame's extra width around the client, so that the 718-pixel minimum of the whole
        // window can be expressed as a client width.
        const int frameWidth = window.frameGeometry().width() - Client()->width();
        // The snapped width is 16 * columns + 70. Example: 40 columns give 710, which is raised to
        // the minimum when that is wider.
        EXPECT_EQ(Client()->width(), std::max(W + 69, 718 - frameWidth));
        EXPECT_EQ(Client()->height(), H + 164);
        ExpectFittedToView();

        // At rest: nothing more happens.
        ResizeCounter later(Client());
        QTest::qWait(20);
        EXPECT_EQ(later.count, 0);
    }
}

TEST_F(BoardViewTest, ARestoredWindowIsNeverSmallerThan718By325) {
    // Asking for a far smaller client clamps the whole window to 718 x 325, which still holds 40
    // columns.
    ResizeInner(400, 100);
    EXPECT_EQ(window.frameGeometry().size(), QSize(718, 325));
    EXPECT_EQ(board.View().ViewLastCol(), 39);
    ExpectFittedToView();

    // A narrower width than the minimum is refused the same way.
    window.resize(600, 600);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.frameGeometry().width(), 718);
    EXPECT_EQ(board.View().ViewLastCol(), 39);
}

TEST_F(BoardViewTest, AMaximizedWindowIsNotSnappedAndFillsTheScreen) {
    window.showMaximized();
    QCoreApplication::processEvents();
    ASSERT_TRUE(window.isMaximized());
    const QSize inner = Client()->size();
    // Maximized, the client keeps the screen's size, and the columns are the whole ones that fit,
    // leaving any extra pixels unused.
    EXPECT_EQ(board.View().ViewLastCol(), (inner.width() - 70) / 16 - 1);
    EXPECT_EQ(board.View().ViewLastRow(), (inner.height() - 165) / 16 - 1);
    EXPECT_EQ(window.frameGeometry().size(), window.screen()->availableGeometry().size());
    ExpectFittedToView();
}

TEST(BoardViewStartTest, TheFirstVisibleRowAfterStartUpIs55RestoredOrMaximized) {
    for (const bool maximized : {false, true}) {
        SCOPED_TRACE(maximized ? "maximized" : "restored");
        TestWindow test;
        Form1& window = *test.window;
        if (maximized) {
            window.showMaximized();
        } else {
            window.show();
        }
        QCoreApplication::processEvents();
        const ViewModel& view = window.BoardView().View();
        EXPECT_EQ(view.FirstRow(), 55);
        EXPECT_EQ(view.FirstStep(), 0);
        auto* sideBar = window.findChild<RowLabelBar*>(QStringLiteral("SideBar"));
        ASSERT_NE(sideBar, nullptr);
        // Row 55 is note 72, so the labels start at 6C and count down.
        EXPECT_TRUE(sideBar->text().startsWith(QStringLiteral("6C\r\n5B\r\n5A#\r\n")));
        EXPECT_EQ(window.findChild<QScrollBar*>(QStringLiteral("VScroll1"))->value(),
                  55 + view.VScrollBias());
        // Focus is only required when the window is active.
        EXPECT_TRUE(window.Board()->hasFocus() || !window.isActiveWindow());
    }
}

// Start-up lays out, sizes and fills the window before it is first painted: the board is drawn
// once, at its final size.
TEST(BoardViewStartTest, TheBoardIsDrawnOnceWhenTheWindowFirstShows) {
    for (const bool maximized : {false, true}) {
        SCOPED_TRACE(maximized ? "maximized" : "restored");
        TestWindow test;
        Form1& window = *test.window;
        // Building the window draws nothing; only the first show draws, once.
        EXPECT_EQ(window.BoardView().Redraws(), 0) << "nothing is drawn before the window shows";
        if (maximized) {
            window.showMaximized();
        } else {
            window.show();
        }
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        EXPECT_EQ(window.BoardView().Redraws(), 1);
    }
}

TEST_F(BoardViewTest, ScrollBarActionsMoveTheViewTheRulerTheRowLabelsAndTheBoard) {
    // The cases run in sequence, each starting where the previous one left the view. With 41
    // columns and 25 rows, a page is 41 steps (1 to 42) or 25 rows (54 to 79), and the ends are
    // steps 959 and row 103.
    ResizeInner(726, 580); // 41 columns, 25 rows
    const struct {
        const char* what;
        QScrollBar::SliderAction action;
        bool horizontal;
        int firstStep, firstRow;
    } cases[] = {
        {"arrow right", QScrollBar::SliderSingleStepAdd, true, 1, 55},
        {"page right", QScrollBar::SliderPageStepAdd, true, 42, 55},
        {"arrow left", QScrollBar::SliderSingleStepSub, true, 41, 55},
        {"to the end", QScrollBar::SliderToMaximum, true, 999 - 40, 55},
        {"arrow up", QScrollBar::SliderSingleStepSub, false, 959, 54},
        {"page down", QScrollBar::SliderPageStepAdd, false, 959, 79},
        {"to the bottom", QScrollBar::SliderToMaximum, false, 959, 127 - 24},
        {"to the top", QScrollBar::SliderToMinimum, false, 959, 0},
        {"to the start", QScrollBar::SliderToMinimum, true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QScrollBar* bar = c.horizontal ? HScroll1() : VScroll1();
        bar->triggerAction(c.action);
        EXPECT_EQ(board.View().FirstStep(), c.firstStep);
        EXPECT_EQ(board.View().FirstRow(), c.firstRow);
        // Every scroll must mark the board for redrawing.
        EXPECT_TRUE(board.View().BoardDirty());
        ExpectFittedToView();
    }
}

TEST_F(BoardViewTest, DraggingAThumbMovesTheViewWithEveryPositionAndRepaintsTheBoard) {
    ResizeInner(726, 580);
    int paints = 0;
    struct PaintCounter : QObject {
        int* paints;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) {
                ++*paints;
            }
            return false;
        }
    } counter;
    counter.paints = &paints;
    window.Board()->installEventFilter(&counter);

    QScrollBar* h = HScroll1();
    ASSERT_TRUE(h->hasTracking());
    // Holding the slider down with tracking on makes each position move the view at once, as a
    // thumb drag does.
    h->setSliderDown(true);
    for (const int position : {21, 22, 100, 520, 979}) {
        SCOPED_TRACE(position);
        const int before = paints;
        h->setSliderPosition(position);
        // The horizontal bias is 20 for 41 columns, so position 979 gives first step 959.
        EXPECT_EQ(board.View().FirstStep(), position - 20);
        ExpectFittedToView();
        QCoreApplication::processEvents();
        EXPECT_GT(paints, before) << "the board was not repainted on screen";
        // The board on screen must match the off-screen image after each move.
        EXPECT_EQ(window.Board()->grab().toImage().convertToFormat(QImage::Format_RGB32),
                  board.Surface().MusicBox());
    }
    h->setSliderDown(false);

    QScrollBar* v = VScroll1();
    v->setSliderDown(true);
    for (const int position : {12, 40, 115}) {
        SCOPED_TRACE(position);
        v->setSliderPosition(position);
        // The vertical bias is 12 for 25 rows.
        EXPECT_EQ(board.View().FirstRow(), position - 12);
        ExpectFittedToView();
    }
    v->setSliderDown(false);
    window.Board()->removeEventFilter(&counter);
}

TEST_F(BoardViewTest, TheFirstBeatLineWithFirstStep1IsAtX48) {
    // One step right: step 4, the first beat, is in column 3 at x 48; x 0 and x 32 are plain
    // cells.
    HScroll1()->triggerAction(QScrollBar::SliderSingleStepAdd);
    ASSERT_EQ(board.View().FirstStep(), 1);
    EXPECT_EQ(Pixel(48, 3), BeatBlue);
    EXPECT_EQ(Pixel(0, 3), White);
    EXPECT_EQ(Pixel(32, 3), White);
    EXPECT_EQ(RulerLabels().front(), QStringLiteral("1@88"));
}

TEST_F(BoardViewTest, EnlargingAtTheEndOfTheGridPullsTheViewBack) {
    // 726 pixels wide gives 41 columns; with the last step 999, the first step is 959.
    ResizeInner(710 + 16, 565); // 41 columns, 25 rows
    HScroll1()->triggerAction(QScrollBar::SliderToMaximum);
    VScroll1()->triggerAction(QScrollBar::SliderToMaximum);
    ASSERT_EQ(board.View().FirstStep(), 959);
    ASSERT_EQ(board.View().LastStep(), 999);
    ASSERT_EQ(board.View().LastRow(), 127);
    EXPECT_EQ(HScroll1()->value(), HScroll1()->maximum());

    // Growing to 50 columns and 30 rows at the end of the grid pulls the first step back to 999 -
    // 49 = 950 and the first row to 127 - 29 = 98.
    ResizeInner(70 + 16 * 50, 165 + 16 * 30); // 50 columns, 30 rows
    EXPECT_EQ(board.View().ViewLastCol(), 49);
    EXPECT_EQ(board.View().FirstStep(), 950);
    EXPECT_EQ(board.View().LastStep(), 999);
    EXPECT_EQ(board.View().FirstRow(), 98);
    EXPECT_EQ(board.View().LastRow(), 127);
    EXPECT_EQ(HScroll1()->value(), HScroll1()->maximum());
    EXPECT_EQ(VScroll1()->value(), VScroll1()->maximum());
    ExpectFittedToView();

    // Shrinking keeps the first visible step and row.
    ResizeInner(70 + 16 * 45, 165 + 16 * 27);
    EXPECT_EQ(board.View().FirstStep(), 950);
    EXPECT_EQ(board.View().FirstRow(), 98);
    ExpectFittedToView();
}

TEST_F(BoardViewTest, ALargeWindowHasMoreThan19RulerLabelsAndMoreThan101Rows) {
    ResizeInner(70 + 16 * 90, 165 + 16 * 115); // 90 columns, 115 rows
    ASSERT_EQ(board.View().ViewLastCol(), 89);
    ASSERT_EQ(board.View().ViewLastRow(), 114);
    EXPECT_EQ(board.View().FirstRow(), 13); // pulled back so that row 127 is the last
    // 90 columns show steps 0 to 89, whose multiples of 4 (0 to 88) give 23 labels; after one step
    // right, steps 1 to 90 give 22 (4 to 88).
    EXPECT_EQ(RulerLabels().size(), 23);
    ExpectFittedToView();

    HScroll1()->triggerAction(QScrollBar::SliderSingleStepAdd);
    EXPECT_EQ(RulerLabels().size(), 22);
    ExpectFittedToView();

    // Back to a small window: the extra labels are hidden again.
    ResizeInner(726, 580);
    // 41 columns from step 1 show steps 4 to 40, i.e. 10 labels.
    EXPECT_EQ(RulerLabels().size(), 10);
    ExpectFittedToView();
}

// --- The alpha-blending option

constexpr char SettingFile[] = "Tolvane Corlune Pro.dat";

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A marker text, so a comparison with a missing file prints something readable.
        return "(missing)";
    }
    return file.readAll();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    // Creates the parent folders first; ASSERT is usable here because the function returns void.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A folder that cannot be written, also by root: a regular file stands where it should be.
void Block(const QString& folder) {
    // Removes the folder so that a file can take its path.
    QDir(folder).removeRecursively();
    WriteAll(folder, "not a folder");
}

class AlphaOptionTest : public testing::Test {
protected:
    AlphaOptionTest() {
        // Both folders lie inside a temporary folder, so each test starts without a setting file.
        appDir = folders.filePath(QStringLiteral("program"));
        configDir = folders.filePath(QStringLiteral("config/tolvane-corlune"));
    }

    // Each call starts a new window over the same folders, so a later Start reads what an earlier
    // window wrote.
    std::unique_ptr<TestWindow> Start() {
        TestWindowOptions options;
        options.appDir = appDir;
        options.configDir = configDir;
        auto test = std::make_unique<TestWindow>(options);
        test->window->show();
        QCoreApplication::processEvents();
        return test;
    }

    static bool Checked(TestWindow& test) {
        return test.window->Menu().mUseAlphaBlending->isChecked();
    }

    // The insertion marker over column 0 at (5, 5) and (6, 5): hatched, only (5, 5) lies on a
    // hatch line; blended, both are tinted red.
    static void ExpectMarkerStyle(TestWindow& test, bool blended) {
        const QImage& image = test.window->BoardView().Surface().MusicBox();
        if (blended) {
            EXPECT_EQ(image.pixel(5, 5), Blended(MarkerRed, White));
            EXPECT_EQ(image.pixel(6, 5), Blended(MarkerRed, White));
            EXPECT_EQ(image.pixel(16, 5), White); // the blended marker is 16 pixels wide
        } else {
            EXPECT_EQ(image.pixel(5, 5), MarkerRed);
            EXPECT_EQ(image.pixel(6, 5), White);
            EXPECT_EQ(image.pixel(16, 5), MarkerRed); // the hatched box includes x = 16
        }
    }

    QString AppFile() const { return appDir + QLatin1Char('/') + QLatin1String(SettingFile); }
    QString ConfigFile() const { return configDir + QLatin1Char('/') + QLatin1String(SettingFile); }

    QTemporaryDir folders;
    QString appDir;
    QString configDir;
};

TEST_F(AlphaOptionTest, TheMenuTogglesTheCheckMarkTheFileAndTheOverlayStyle) {
    auto test = Start();
    EXPECT_FALSE(Checked(*test));
    ExpectMarkerStyle(*test, false);

    test->window->Menu().mUseAlphaBlending->trigger();
    EXPECT_TRUE(Checked(*test));
    EXPECT_TRUE(test->window->BoardView().UseAlpha());
    // Turning the option on writes " 1 \r\n" to the program folder.
    EXPECT_EQ(ReadAll(AppFile()), QByteArray(" 1 \r\n"));
    ExpectMarkerStyle(*test, true);

    test->window->Menu().mUseAlphaBlending->trigger();
    EXPECT_FALSE(Checked(*test));
    EXPECT_EQ(ReadAll(AppFile()), QByteArray(" 0 \r\n"));
    ExpectMarkerStyle(*test, false);

    // Turned on a third time, then the window is closed; the next start must read the option as on
    // and show no message.
    test->window->Menu().mUseAlphaBlending->trigger();
    test.reset();
    auto next = Start();
    EXPECT_TRUE(Checked(*next));
    ExpectMarkerStyle(*next, true);
    EXPECT_TRUE(next->dialogs.messages.isEmpty());
}

TEST_F(AlphaOptionTest, TheSelectionIsBlendedOrHatchedOverTheWholeHeight) {
    auto test = Start();
    Form1& window = *test->window;
    // Select steps 5 to 7 with the Select Area tool.
    QTest::mouseClick(window.findChild<QToolButton*>(QStringLiteral("FunctionBut_2")),
                      Qt::LeftButton);
    QTest::mousePress(window.Board(), Qt::LeftButton, {}, QPoint(5 * 16 + 8, 20));
    QTest::mouseMove(window.Board(), QPoint(7 * 16 + 8, 20));
    QTest::mouseRelease(window.Board(), Qt::LeftButton, {}, QPoint(7 * 16 + 8, 20));
    ASSERT_EQ(window.Edit().SelStart, 5);
    ASSERT_EQ(window.Edit().SelEnd, 7);
    const QImage& image = window.BoardView().Surface().MusicBox();
    const int bottom = image.height() - 1;
    // Hatched, the outline runs from x 80 to x 128 (columns 5 to 7 and the closing pixel) and down
    // to the last pixel row; x 129 is untouched.
    EXPECT_EQ(image.pixel(80, bottom), 0xFF0000FF); // the hatched box's outline, x 80 .. 128
    EXPECT_EQ(image.pixel(128, 3), 0xFF0000FF);
    EXPECT_EQ(image.pixel(129, 3), White);

    // Switching the option redraws the selection in place, filled with blended blue from x 81 to
    // 127.
    window.Menu().mUseAlphaBlending->trigger();
    const QRgb blue = 0xFF0000FF;
    EXPECT_EQ(image.pixel(81, 3), Blended(blue, White));
    EXPECT_EQ(image.pixel(127, bottom), Blended(blue, White));
    EXPECT_EQ(image.pixel(129, 3), White);
    EXPECT_EQ(image.pixel(96, 3), Blended(blue, White));
    EXPECT_EQ(image.pixel(128, 40), Blended(blue, BeatBlue)); // step 8 starts a beat
}

TEST_F(AlphaOptionTest, AnyNumberButZeroInTheFileMeansOn) {
    const struct {
        const char* content;
        bool on;
    } cases[] = {
        {" 1 \r\n", true}, {" 0 \r\n", false}, {"2", true},      {" -1 \r\n", true},
        {"", false},       {"yes\r\n", false}, {"70000", false}, {" 1,0\r\n", true},
        {"1.0\r\n", true}, {" 2.5 ", true},    {"0.4", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        // The file is written before the start, so it is read at start-up; no content, readable or
        // not, produces a message.
        WriteAll(AppFile(), c.content);
        auto test = Start();
        EXPECT_EQ(Checked(*test), c.on);
        EXPECT_EQ(test->window->BoardView().UseAlpha(), c.on);
        ExpectMarkerStyle(*test, c.on);
        EXPECT_TRUE(test->dialogs.messages.isEmpty());
    }
}

TEST_F(AlphaOptionTest, AProgramFolderThatCannotBeWrittenLeavesTheSettingInTheConfigFolder) {
    // With the program folder blocked, saving goes to the config folder without a message, and the
    // next start reads it from there.
    Block(appDir);
    auto test = Start();
    test->window->Menu().mUseAlphaBlending->trigger();
    EXPECT_TRUE(Checked(*test));
    EXPECT_EQ(ReadAll(ConfigFile()), QByteArray(" 1 \r\n"));
    EXPECT_TRUE(test->dialogs.messages.isEmpty());
    test.reset();

    auto next = Start();
    EXPECT_TRUE(Checked(*next));
    ExpectMarkerStyle(*next, true);
    next->window->Menu().mUseAlphaBlending->trigger();
    EXPECT_EQ(ReadAll(ConfigFile()), QByteArray(" 0 \r\n"));
    next.reset();
    // The temporary window lives until the end of this statement; it reads the " 0 " the previous
    // window saved.
    EXPECT_FALSE(Checked(*Start()));
}

TEST_F(AlphaOptionTest, WithNoWritablePlaceTheOptionStillTogglesAndAMessageSaysSo) {
    // With both folders blocked, the option still changes in the menu and on the board, and each
    // failed save adds one message that names the file.
    Block(appDir);
    Block(configDir);
    auto test = Start();
    test->window->Menu().mUseAlphaBlending->trigger();
    EXPECT_TRUE(Checked(*test));
    ExpectMarkerStyle(*test, true);
    ASSERT_EQ(test->dialogs.messages.size(), 1);
    EXPECT_TRUE(test->dialogs.messages[0].contains(QStringLiteral("could not be saved")))
        << test->dialogs.messages[0].toStdString();
    EXPECT_TRUE(test->dialogs.messages[0].contains(QLatin1String(SettingFile)));

    test->window->Menu().mUseAlphaBlending->trigger();
    EXPECT_FALSE(Checked(*test));
    ExpectMarkerStyle(*test, false);
    EXPECT_EQ(test->dialogs.messages.size(), 2);
}

} // namespace
} // namespace tolvane
