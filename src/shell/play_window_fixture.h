#pragma once

// The main window for play tests: its play clock moves only when a test moves it, so the window
// acts between two steps exactly where the test wants it to.

#include "board/board_surface.h"
#include "board/board_widget.h"
#include "files/project_file.h"
#include "shell/board_controller.h"
#include "test_support/note_fixtures.h"
#include "test_support/stepped_play_clock.h"
#include "test_support/test_window.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <vector>

namespace tolvane::play_window {

using testing_notes::PutNote;

using ::testing::ElementsAreArray;
using Ms = std::chrono::milliseconds;

constexpr QRgb Green = 0xFF00FF00;

inline QString Hex(ShortMessage message) {
    return QString::fromStdString(ShortMessageHex(message));
}

// (100 x source + 155 x destination) / 255 per channel.
inline QRgb Blended(QRgb source, QRgb destination) {
    auto channel = [](int s, int d) { return (100 * s + 155 * d) / 255; };
    return qRgb(channel(qRed(source), qRed(destination)),
                channel(qGreen(source), qGreen(destination)),
                channel(qBlue(source), qBlue(destination)));
}

// Every widget's and menu item's enabled state, by a name that tells them apart.
inline std::map<QString, bool> EnabledStates(Form1& window) {
    std::map<QString, bool> states;
    const QList<QWidget*> widgets = window.findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        if (!widget->objectName().isEmpty()) {
            states[widget->objectName()] = widget->isEnabled();
        }
    }
    QList<QMenu*> menus;
    for (QAction* top : window.menuBar()->actions()) {
        menus << top->menu();
    }
    while (!menus.isEmpty()) {
        QMenu* menu = menus.takeFirst();
        for (QAction* action : menu->actions()) {
            if (action->menu() != nullptr) {
                menus << action->menu();
            } else if (!action->isSeparator()) {
                states[QStringLiteral("menu ") + menu->title() + QLatin1Char('/') +
                       action->text()] = action->isEnabled();
            }
        }
    }
    return states;
}

inline std::vector<QString> Differences(const std::map<QString, bool>& before,
                                        const std::map<QString, bool>& after) {
    std::vector<QString> changed;
    for (const auto& [name, enabled] : after) {
        const auto old = before.find(name);
        if (old == before.end() || old->second != enabled) {
            changed.push_back(name +
                              (enabled ? QStringLiteral(" enabled") : QStringLiteral(" disabled")));
        }
    }
    return changed;
}

class PlayWindowTest : public testing::Test {
protected:
    PlayWindowTest() : test(Options()), window(*test.window), board(window.BoardView()) {
        window.show();
        QApplication::setActiveWindow(&window);
        QCoreApplication::processEvents();
    }

    TestWindowOptions Options() {
        TestWindowOptions options;
        options.playClock = &clock;
        options.portClock = [this] { return clock.Now(); };
        return options;
    }

    template <typename T = QWidget> T* Control(const QString& name) {
        T* control = window.findChild<T*>(name);
        EXPECT_NE(control, nullptr) << name.toStdString();
        return control;
    }
    QToolButton* Button(const char* name) { return Control<QToolButton>(QLatin1String(name)); }
    QScrollBar* Bar(const char* name) { return Control<QScrollBar>(QLatin1String(name)); }

    // Opens `song` through File > Open, as a user would, and forgets what that sent.
    void Open(const Song& song) {
        const QString path = test.folder.filePath(QStringLiteral("song.mia"));
        ASSERT_TRUE(SaveProject(path.toStdString(), song));
        test.dialogs.fileNames.push_back(path);
        window.Menu().mOpen->trigger();
        ASSERT_EQ(window.SongPath(), path);
        QCoreApplication::processEvents(); // File > Recent Projects takes the song in
        test.Synth()->ClearEvents();
        test.dialogs.fileDialogTitles.clear();
        test.dialogs.fileDialogFilters.clear();
    }

    void ClickPlay() { QTest::mouseClick(Button("PlayAndStop_0"), Qt::LeftButton); }
    void ClickStop() { QTest::mouseClick(Button("PlayAndStop_1"), Qt::LeftButton); }

    // Waits until the play thread sleeps until a time still to come, or play is over, and lets
    // the window handle what it was handed meanwhile.
    void Settle() {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return clock.WaitingForLaterTime() || !window.PlayInProgress(); }, 20000));
        QCoreApplication::processEvents();
    }

    // Moves the time to the deadline the play thread waits for: one step (or the final wait).
    void Step() {
        Settle();
        ASSERT_TRUE(window.PlayInProgress()) << "no play to step";
        clock.Advance(Ms(clock.ParkedUntilMs() - clock.NowMs()));
        Settle();
    }

    // Waits until the play thread sleeps until `ms`, as after a change of the tempo.
    void WaitForDeadline(long long ms) {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return clock.WaitingForLaterTime() && clock.ParkedUntilMs() == ms; }, 20000))
            << "the play thread waits until " << clock.ParkedUntilMs();
    }

    void PlayToEnd() {
        for (int i = 0; i < 2100 && window.PlayInProgress(); ++i) {
            Step();
        }
        ASSERT_FALSE(window.PlayInProgress());
        EXPECT_EQ(window.Player().State(), TransportState::Idle);
    }

    // Every event of the synthesizer's port since the last ClearEvents: "ms: 90 43 7F", "ms:
    // close".
    QStringList Sent() const {
        QStringList lines;
        for (const RecordingPort::Event& event : test.Synth()->Events()) {
            const long long ms =
                std::chrono::duration_cast<Ms>(event.Time - PlayClock::TimePoint{}).count();
            QString what = event.Kind == RecordingPort::EventKind::Open    ? QStringLiteral("open")
                           : event.Kind == RecordingPort::EventKind::Close ? QStringLiteral("close")
                                                                           : Hex(event.Message);
            lines << QStringLiteral("%1: %2").arg(ms).arg(what);
        }
        return lines;
    }

    // The board as it must look without a play cursor, drawn independently from the same model.
    QImage CleanBoard() const {
        const ViewModel& view = board.View();
        BoardSurface reference;
        reference.Resize(view.W(), view.H());
        const EditState& edit = window.Edit();
        reference.DrawBoard(
            window.CurrentSong(), view, board.RowIsSharp(),
            {edit.EditTrack, edit.SelStart, edit.SelEnd, edit.InsertPos, edit.Hidden},
            board.UseAlpha());
        return reference.MusicBox().copy();
    }

    // The clean board with the play cursor over view column `col`: green diagonal crosses in a
    // green frame from x = 16 col to 16 col + 16, or the column tinted green.
    QImage BoardWithCursor(int col, bool blended) const {
        QImage image = CleanBoard();
        const int left = 16 * col;
        const int H = image.height();
        for (int y = 0; y < H; ++y) {
            for (int x = std::max(left, 0); x <= std::min(left + 16, image.width() - 1); ++x) {
                if (blended) {
                    if (x < left + 16) {
                        image.setPixel(x, y, Blended(Green, image.pixel(x, y)));
                    }
                    continue;
                }
                const bool frame = x == left || x == left + 16 || y == 0 || y == H - 1;
                const bool hatch = ((x - y) % 8 + 8) % 8 == 0 || (x + y + 1) % 8 == 0;
                if (frame || hatch) {
                    image.setPixel(x, y, Green);
                }
            }
        }
        return image;
    }

    // The board shows the play cursor in `col` and nothing else that the model does not hold.
    void ExpectCursorAt(int col) {
        EXPECT_EQ(board.CursorCol(), col);
        const QImage expected = BoardWithCursor(col, board.UseAlpha());
        const QImage& actual = board.Surface().MusicBox();
        ASSERT_EQ(actual.size(), expected.size());
        if (actual != expected) {
            int shown = 0;
            for (int y = 0; y < actual.height() && shown < 5; ++y) {
                for (int x = 0; x < actual.width() && shown < 5; ++x) {
                    if (actual.pixel(x, y) != expected.pixel(x, y)) {
                        ADD_FAILURE()
                            << "cursor column " << col << ": pixel (" << x << ", " << y << ") is "
                            << std::hex << actual.pixel(x, y) << ", not " << expected.pixel(x, y);
                        ++shown;
                    }
                }
            }
        }
    }

    void ExpectNoCursor() { EXPECT_EQ(board.Surface().MusicBox(), CleanBoard()); }

    QString FirstRulerLabel() {
        auto* label = Control<QLabel>(QStringLiteral("TopBar_0"));
        return QStringLiteral("%1@%2").arg(label->text()).arg(label->x());
    }

    // Sets the start position by a click on the ruler over view column `col`.
    void ClickRuler(int col) {
        QTest::mouseClick(Control(QStringLiteral("TopBarOverlay")), Qt::LeftButton, {},
                          QPoint(16 * col + 8, 8));
    }

    void ResizeInner(int width, int height) {
        QWidget* client = window.centralWidget();
        window.resize(window.size() + QSize(width, height) - client->size());
        QCoreApplication::processEvents();
    }

    SteppedPlayClock clock;
    TestWindow test;
    Form1& window;
    BoardController& board;
};

} // namespace tolvane::play_window
