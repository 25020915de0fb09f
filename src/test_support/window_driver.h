#pragma once

// Drives a test main window the way a user does: real mouse and keyboard events on its widgets,
// and a look at what it sent to the built-in synthesizer, what the song holds and what the board
// shows.

#include "board/board_colors.h"
#include "board/board_widget.h"
#include "files/project_file.h"
#include "midi/short_message.h"
#include "shell/board_controller.h"
#include "test_support/test_window.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tolvane {

using MessageList = std::vector<std::string>;

class WindowDriver {
public:
    explicit WindowDriver(TestWindowOptions options = {}) { Start(std::move(options)); }

    // A window started with `song` named on its command line.
    explicit WindowDriver(const Song& song, TestWindowOptions options = {}) {
        const QString path = songFolder_.filePath(QStringLiteral("start.mia"));
        EXPECT_TRUE(SaveProject(path.toStdString(), song));
        options.commandLinePath = path;
        Start(std::move(options));
    }

    ~WindowDriver() {
        // Play runs on its own thread: let it end before the window goes.
        if (test_->window->IsPlaying()) {
            Click("PlayAndStop_1");
        }
        [[maybe_unused]] const bool idle = QTest::qWaitFor(
            [this] { return Window().Player().State() == TransportState::Idle; }, 10000);
    }

    Form1& Window() const { return *test_->window; }
    TestWindow& Test() const { return *test_; }
    const Song& CurrentSong() const { return Window().CurrentSong(); }
    const EditState& Edit() const { return Window().Edit(); }
    const ViewModel& View() const { return Window().BoardView().View(); }
    BoardWidget* Board() const { return Window().Board(); }
    const QImage& BoardImage() const { return Window().BoardView().Surface().MusicBox(); }

    template <typename T = QWidget> T* Control(const QString& name) const {
        T* control = Window().findChild<T*>(name);
        EXPECT_NE(control, nullptr) << name.toStdString();
        return control;
    }
    QToolButton* Button(const QString& name) const { return Control<QToolButton>(name); }
    QComboBox* InstrumentList() const { return Control<QComboBox>(QStringLiteral("Combo1")); }

    void Click(const QString& button) const { QTest::mouseClick(Button(button), Qt::LeftButton); }
    void ChooseTool(int tool) const { Click(QStringLiteral("FunctionBut_%1").arg(tool)); }

    // --- The board, in view columns and rows: pixel (16 col + 8, 16 row + 8) is a cell's middle.

    static QPoint CellPoint(int col, int row) { return {16 * col + 8, 16 * row + 8}; }

    // Mouse events enter through the window, as the platform's do: the widget under the pointer
    // gets them, and while a button is held the widget it went down on.
    void Press(QPoint at, Qt::MouseButton button = Qt::LeftButton) const {
        QTest::mousePress(Window().windowHandle(), button, Qt::NoModifier, InWindow(Board(), at));
    }
    // A move with the buttons the test holds.
    void DragTo(QPoint at) const {
        QTest::mouseMove(Window().windowHandle(), InWindow(Board(), at));
    }
    void Release(QPoint at, Qt::MouseButton button = Qt::LeftButton) const {
        QTest::mouseRelease(Window().windowHandle(), button, Qt::NoModifier, InWindow(Board(), at));
    }
    // A press at a point of any widget of the window.
    void ClickOn(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton) const {
        QTest::mouseClick(Window().windowHandle(), button, Qt::NoModifier, InWindow(widget, at));
    }
    void PressCell(int col, int row, Qt::MouseButton button = Qt::LeftButton) const {
        Press(CellPoint(col, row), button);
    }
    void ClickCell(int col, int row, Qt::MouseButton button = Qt::LeftButton) const {
        PressCell(col, row, button);
        Release(CellPoint(col, row), button);
    }
    // Press in one column, move through the columns on the way and release in the last.
    void DragCells(int fromCol, int toCol, int row) const {
        PressCell(fromCol, row);
        const int direction = toCol < fromCol ? -1 : 1;
        for (int col = fromCol; col != toCol; col += direction) {
            DragTo(CellPoint(col + direction, row));
        }
        Release(CellPoint(toCol, row));
    }
    // The pointer moving over the board with no button held.
    void Hover(QPoint at) const { DragTo(at); }
    void HoverCell(int col, int row) const { Hover(CellPoint(col, row)); }

    void SelectSteps(int fromCol, int toCol) const {
        ChooseTool(SelectAreaTool);
        DragCells(fromCol, toCol, 3);
    }

    // The board pixel in the middle of a view cell, as 0xRRGGBB.
    std::uint32_t CellColour(int col, int row) const {
        return BoardImage().pixel(CellPoint(col, row)) & 0xFFFFFFu;
    }
    // Whether any pixel of the view column holds the colour.
    bool ColumnHolds(int col, Color colour) const {
        const QImage& image = BoardImage();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 16 * col + 1; x < 16 * col + 16; ++x) {
                if ((image.pixel(x, y) & 0xFFFFFFu) == colour.Rgb()) {
                    return true;
                }
            }
        }
        return false;
    }

    // How many times the whole board has been drawn.
    int Redraws() const { return Window().BoardView().Redraws(); }

    // --- What the built-in synthesizer was sent.

    std::size_t SentCount() const { return Test().Synth()->Messages().size(); }
    MessageList Sent(std::size_t from = 0) const {
        MessageList out;
        const std::vector<ShortMessage> messages = Test().Synth()->Messages();
        for (std::size_t i = from; i < messages.size(); ++i) {
            out.push_back(ShortMessageHex(messages[i]));
        }
        return out;
    }
    // Waits, within a bound, until the message has been sent after `from`.
    bool WaitForSent(const std::string& message, std::size_t from = 0) const {
        return QTest::qWaitFor(
            [&] {
                const MessageList sent = Sent(from);
                return std::find(sent.begin(), sent.end(), message) != sent.end();
            },
            5000);
    }

    static bool WaitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 10000); }

private:
    QPoint InWindow(const QWidget* widget, QPoint at) const { return widget->mapTo(&Window(), at); }

    void Start(TestWindowOptions options) {
        test_ = std::make_unique<TestWindow>(options);
        Window().show();
        QApplication::setActiveWindow(&Window());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Window()));
    }

    QTemporaryDir songFolder_;
    std::unique_ptr<TestWindow> test_;
};

} // namespace tolvane
