// Play through the window: the transport buttons, the controls play locks, the messages and their
// times, the tempo bar, quitting during play, and the play cursor with the view following it. The
// play clock moves only when a test moves it, so the window acts between two steps exactly where
// the test wants it to.

#include "board/board_surface.h"
#include "board/board_widget.h"
#include "files/project_file.h"
#include "shell/board_controller.h"
#include "shell/stepped_play_clock.h"
#include "shell/test_window.h"
#include "test_support/note_fixtures.h"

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

namespace tolvane {
namespace {

using testing_notes::PutNote;

using ::testing::ElementsAreArray;
using Ms = std::chrono::milliseconds;

constexpr QRgb Green = 0xFF00FF00;

QString Hex(ShortMessage message) {
    return QString::fromStdString(ShortMessageHex(message));
}

// (100 x source + 155 x destination) / 255 per channel.
QRgb Blended(QRgb source, QRgb destination) {
    auto channel = [](int s, int d) { return (100 * s + 155 * d) / 255; };
    return qRgb(channel(qRed(source), qRed(destination)),
                channel(qGreen(source), qGreen(destination)),
                channel(qBlue(source), qBlue(destination)));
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
        const ViewModel& view = board.view;
        BoardSurface reference;
        reference.Resize(view.W(), view.H());
        const EditState& edit = window.Edit();
        reference.DrawBoard(
            window.CurrentSong(), view, board.RowIsSharp,
            {edit.EditTrack, edit.SelStart, edit.SelEnd, edit.InsertPos, edit.Hidden},
            board.UseAlpha);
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
        EXPECT_EQ(board.CursorCol, col);
        const QImage expected = BoardWithCursor(col, board.UseAlpha);
        const QImage& actual = board.surface.MusicBox();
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

    void ExpectNoCursor() { EXPECT_EQ(board.surface.MusicBox(), CleanBoard()); }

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

// --- Transport and locking

// Every widget's and menu item's enabled state, by a name that tells them apart.
std::map<QString, bool> EnabledStates(Form1& window) {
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

std::vector<QString> Differences(const std::map<QString, bool>& before,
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

TEST_F(PlayWindowTest, PlayLocksExactlyTheEditingControlsAndStopUnlocksThemAtOnce) {
    Song song;
    PutNote(song, 0, 60, 0, 7, 0);
    Open(song);
    const std::map<QString, bool> before = EnabledStates(window);
    // Undo, Redo and the recovery of an unsaved song wait for something to take back or recover.
    const QStringList waiting = {QStringLiteral("TrackHide_0"), QStringLiteral("menu &Edit/"),
                                 QStringLiteral("menu &File/Recover Unsaved Song")};
    for (const auto& [name, enabled] : before) {
        const bool waits = std::any_of(waiting.begin(), waiting.end(),
                                       [&name](const QString& w) { return name.startsWith(w); });
        if (!waits) {
            EXPECT_TRUE(enabled) << name.toStdString();
        }
    }

    ClickPlay();
    ASSERT_TRUE(window.IsPlaying());
    EXPECT_TRUE(Button("PlayAndStop_0")->isChecked());
    std::vector<QString> locked = Differences(before, EnabledStates(window));
    std::sort(locked.begin(), locked.end());
    std::vector<QString> expected = {
        "Combo1 disabled",
        "CopyBut disabled",
        "CutBut disabled",
        "EditTrackFrame disabled",
        "FunctionBut_0 disabled",
        "FunctionBut_1 disabled",
        "FunctionBut_2 disabled",
        "FunctionsFrame disabled",
        "InsertColumnBut disabled",
        "MuteTrackFrame disabled",
        "PasteBut disabled",
        "PasteIntoBut disabled",
        "RewindBut disabled",
        "TransposeBut_0 disabled",
        "TransposeBut_1 disabled",
        "TransposeFrame disabled",
        "menu &Export/&MIDI File... disabled",
        "menu &File/&New disabled",
        "menu &File/&Open disabled",
        "menu &File/&Save disabled",
        "menu &File/Save as... disabled",
        "menu Extra/Flip Notes disabled",
        "menu Extra/Reverse Notes disabled",
    };
    for (int t = 0; t < TrackCount; ++t) {
        expected.push_back(QStringLiteral("TrackSel_%1 disabled").arg(t));
        if (t > 0) {
            expected.push_back(QStringLiteral("TrackHide_%1 disabled").arg(t));
        }
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_THAT(locked, ElementsAreArray(expected));

    // The shortcuts of the locked items do nothing.
    for (const auto& key :
         {QKeySequence(QStringLiteral("Ctrl+N")), QKeySequence(QStringLiteral("Ctrl+O")),
          QKeySequence(QStringLiteral("Ctrl+S")), QKeySequence(QStringLiteral("Ctrl+E"))}) {
        QTest::keySequence(&window, key);
    }
    EXPECT_TRUE(test.dialogs.messages.isEmpty());
    EXPECT_TRUE(test.dialogs.fileDialogTitles.isEmpty());

    Step();
    Step();
    ClickStop();
    // Unlocked by the click itself, before the play thread has done anything more.
    EXPECT_FALSE(window.IsPlaying());
    EXPECT_TRUE(Button("PlayAndStop_1")->isChecked());
    EXPECT_TRUE(Differences(before, EnabledStates(window)).empty());
    EXPECT_EQ(window.Player().State(), TransportState::Finishing);
    EXPECT_TRUE(window.PlayInProgress());

    QTest::keySequence(&window, QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_EQ(test.dialogs.fileDialogTitles, QStringList{QStringLiteral("Open Music File")});
    PlayToEnd();
    EXPECT_TRUE(Differences(before, EnabledStates(window)).empty());
}

TEST_F(PlayWindowTest, AShortSongSendsItsMessagesInOrderAtItsStepTimesAndSelectsStopAtTheEnd) {
    Song song;
    PutNote(song, 0, 60, 0, 1, 0);   // MIDI 67 on channel 0
    PutNote(song, 1, 64, 1, 1, 24);  // MIDI 63, program 24 on channel 1
    PutNote(song, 1, 64, 2, 2, 130); // then the percussion sound of key 37 on that track
    Open(song);
    ClickPlay();
    Step();
    Step();
    Step();
    // The last step has been sent: play stopped by itself, the controls are free again.
    EXPECT_FALSE(window.IsPlaying());
    EXPECT_TRUE(Button("PlayAndStop_1")->isChecked());
    EXPECT_TRUE(Button("RewindBut")->isEnabled());
    EXPECT_TRUE(window.Menu().mNew->isEnabled());
    EXPECT_TRUE(window.PlayInProgress());
    PlayToEnd();

    const QStringList expected = {
        "125: B0 00 00", "125: B0 20 00", "125: C0 00",    "125: 90 43 7F",
        "250: B1 00 00", "250: B1 20 00", "250: C1 18",    "250: 91 3F 7F",
        "375: 80 43 00", "375: 81 3F 00", "375: 99 25 7F", // the melodic note ends on its own key
        "500: 89 25 00",
    };
    EXPECT_EQ(Sent(), expected);
}

TEST_F(PlayWindowTest, AnEmptySongPlaysOneSilentStep) {
    test.Synth()->ClearEvents();
    ClickPlay();
    Step();
    EXPECT_FALSE(window.IsPlaying());
    PlayToEnd();
    EXPECT_EQ(clock.NowMs(), 250);
    EXPECT_TRUE(Sent().isEmpty());
    EXPECT_TRUE(Button("PlayAndStop_1")->isChecked());
}

TEST_F(PlayWindowTest, StopDuringALongNoteStillSendsTheAwaitedStepAndEndsTheNoteAStepLater) {
    Song song;
    PutNote(song, 0, 60, 0, 50, 0);
    PutNote(song, 2, 70, 3, 3, 5);
    Open(song);
    ClickPlay();
    Step(); // step 0 at 125
    Step(); // step 1 at 250
    ClickStop();
    Step(); // step 2 at 375, then the final wait
    Step();
    EXPECT_FALSE(window.PlayInProgress());
    const QStringList expected = {
        "125: B0 00 00", "125: B0 20 00", "125: C0 00", "125: 90 43 7F", "500: 80 43 00",
    };
    EXPECT_EQ(Sent(), expected);
    EXPECT_EQ(board.CursorCol, 2);
}

TEST_F(PlayWindowTest, PlayClicksWhilePlayingOrFinishingAreIgnored) {
    Song song;
    PutNote(song, 0, 60, 0, 3, 0);
    Open(song);
    ClickPlay();
    Step();
    ClickPlay();
    EXPECT_TRUE(Button("PlayAndStop_0")->isChecked());
    EXPECT_TRUE(window.IsPlaying());
    EXPECT_FALSE(Button("RewindBut")->isEnabled());
    Step();

    ClickStop();
    ClickPlay(); // while finishing
    EXPECT_TRUE(Button("PlayAndStop_1")->isChecked());
    EXPECT_FALSE(window.IsPlaying());
    EXPECT_TRUE(Button("RewindBut")->isEnabled());
    PlayToEnd();
    // One play: steps 0 to 2, then the note-off a step later; nothing restarted.
    const QStringList expected = {
        "125: B0 00 00", "125: B0 20 00", "125: C0 00", "125: 90 43 7F", "500: 80 43 00",
    };
    EXPECT_EQ(Sent(), expected);

    // Afterwards Play works again.
    ClickPlay();
    EXPECT_TRUE(window.IsPlaying());
    PlayToEnd();
}

TEST_F(PlayWindowTest, AStartPositionOutsideTheViewMovesTheViewBeforeTheFirstStep) {
    const struct {
        int startStep;
        int firstStep;
    } cases[] = {{100, 100}, {990, 960}, {39, 0}};
    Song song;
    PutNote(song, 0, 60, 100, 100, 0);
    PutNote(song, 0, 60, 990, 990, 0);
    Open(song);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.startStep);
        QScrollBar* h = Bar("HScroll1");
        h->setSliderPosition(std::min(c.startStep, 960) + h->minimum());
        ClickRuler(c.startStep - board.view.FirstStep);
        ASSERT_EQ(window.Edit().InsertPos, c.startStep);
        h->triggerAction(QScrollBar::SliderToMinimum);
        if (c.startStep > 39) {
            ASSERT_EQ(board.view.FirstStep, 0);
        }
        ClickPlay();
        EXPECT_EQ(board.view.FirstStep, c.firstStep);
        EXPECT_EQ(board.view.LastStep, c.firstStep + board.view.ViewLastCol);
        EXPECT_EQ(h->value(), c.firstStep + board.view.HScrollBias);
        EXPECT_EQ(FirstRulerLabel(), QStringLiteral("%1@%2")
                                         .arg((c.firstStep + 3) / 4)
                                         .arg(40 + 16 * ((4 - c.firstStep % 4) % 4)));
        EXPECT_FALSE(board.view.BoardDirty);
        ExpectNoCursor();
        Step();
        ExpectCursorAt(c.startStep - c.firstStep);
        ClickStop();
        PlayToEnd();
    }
}

TEST_F(PlayWindowTest, TheTempoBarChangesTheStepTimeAndTheLabelAtOnceDuringPlay) {
    Song song;
    for (int s = 0; s < 8; ++s) {
        PutNote(song, 0, 60 + s % 2, s, s, 0);
    }
    Open(song);
    auto* label = Control<QLabel>(QStringLiteral("TempoLabel"));
    QScrollBar* tempo = Bar("HScroll2");
    ClickPlay();
    Step(); // step 0 at 125
    tempo->triggerAction(QScrollBar::SliderToMaximum);
    EXPECT_EQ(label->text(), QStringLiteral("300"));
    EXPECT_EQ(window.Player().StepMs(), 50);
    WaitForDeadline(175); // step 1 is due 50 ms after step 0
    Step();
    EXPECT_EQ(clock.NowMs(), 175);

    tempo->setSliderDown(true);
    tempo->setSliderPosition(20);
    EXPECT_EQ(label->text(), QStringLiteral("20"));
    EXPECT_EQ(window.Player().StepMs(), 1000);
    tempo->setSliderPosition(113);
    tempo->setSliderDown(false);
    EXPECT_EQ(label->text(), QStringLiteral("113"));
    EXPECT_EQ(window.Player().StepMs(), 125);
    EXPECT_EQ(window.CurrentSong().Tempo, 113);
    WaitForDeadline(300);
    Step();
    EXPECT_EQ(clock.NowMs(), 300);
    ClickStop();
    PlayToEnd();

    QStringList noteOns;
    for (const QString& line : Sent()) {
        if (line.contains(QStringLiteral(": 90 "))) {
            noteOns << line.section(QLatin1Char(':'), 0, 0);
        }
    }
    EXPECT_EQ(noteOns, (QStringList{"125", "175", "300", "425"}));
}

// Exit or closing the window during play: what sounds is switched off, then the device closes and
// the program ends.
TEST_F(PlayWindowTest, ExitAndClosingTheWindowDuringPlaySwitchOffTheNotesThenCloseTheDevice) {
    Song song;
    PutNote(song, 0, 60, 0, 40, 0);
    PutNote(song, 3, 50, 1, 40, 130);
    Open(song);
    for (const char* way : {"F4", "close"}) {
        SCOPED_TRACE(way);
        SteppedPlayClock otherClock;
        TestWindowOptions options;
        options.playClock = &otherClock;
        options.portClock = [&otherClock] { return otherClock.Now(); };
        TestWindow other(options);
        Form1& w = *other.window;
        w.show();
        QApplication::setActiveWindow(&w);
        other.dialogs.fileNames.push_back(window.SongPath());
        w.Menu().mOpen->trigger();
        other.Synth()->ClearEvents();
        QTest::mouseClick(w.findChild<QToolButton*>(QStringLiteral("PlayAndStop_0")),
                          Qt::LeftButton);
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return otherClock.WaitingForLaterTime(); }, 20000));
            otherClock.Advance(Ms(otherClock.ParkedUntilMs() - otherClock.NowMs()));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return otherClock.WaitingForLaterTime(); }, 20000));

        QTimer::singleShot(0, &w, [&w, way] {
            if (QString::fromLatin1(way) == QStringLiteral("F4")) {
                QTest::keyClick(&w, Qt::Key_F4);
            } else {
                w.close();
            }
        });
        QTimer watchdog;
        watchdog.callOnTimeout([] { QApplication::exit(1); });
        watchdog.start(20000);
        EXPECT_EQ(QApplication::exec(), 0);
        watchdog.stop();

        EXPECT_EQ(w.Player().State(), TransportState::Idle);
        std::vector<RecordingPort::Event> events = other.Synth()->Events();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back().Kind, RecordingPort::EventKind::Close);
        QStringList afterLastStep;
        for (const RecordingPort::Event& event : events) {
            if (event.Kind == RecordingPort::EventKind::Message) {
                afterLastStep << Hex(event.Message);
            }
        }
        // Steps 0 and 1 started a note on channel 0 and a percussion note on channel 9; step 2
        // sent nothing. Both are switched off, before the device closes.
        EXPECT_EQ(afterLastStep, (QStringList{"B0 00 00", "B0 20 00", "C0 00", "90 43 7F",
                                              "99 25 7F", "80 43 00", "89 25 00"}));
        EXPECT_EQ(other.Synth()->CloseCount(), 1);
    }
}

TEST_F(PlayWindowTest, BoardAndRulerPressesWaitUntilPlayHasFinished) {
    Song song;
    PutNote(song, 1, 60, 0, 50, 0);
    Open(song);
    ClickPlay();
    Step();
    Step();
    ClickStop();
    // Finishing: the step being waited for and the final wait are still to come, and the board
    // and its back buffer still belong to the play cursor.
    const QPoint cell(16 * 10 + 8, 16 * 3 + 8);
    QTest::mousePress(window.Board(), Qt::LeftButton, {}, cell);
    QTest::mouseRelease(window.Board(), Qt::LeftButton, {}, cell);
    ClickRuler(20);
    EXPECT_EQ(window.CurrentSong().NoteGrid[0][10], EmptyCell);
    EXPECT_EQ(window.Edit().InsertPos, 0);
    PlayToEnd();
    ExpectNoCursor();

    QTest::mousePress(window.Board(), Qt::LeftButton, {}, cell);
    QTest::mouseRelease(window.Board(), Qt::LeftButton, {}, cell);
    EXPECT_EQ(window.CurrentSong().NoteGrid[0][10], StartCell(board.view.FirstRow + 3));
    ClickRuler(20);
    EXPECT_EQ(window.Edit().InsertPos, 20);
}

TEST(PlayDeviceTest, ADeviceChosenDuringPlayTakesTheLaterStepsAfterTheOldOneWasSilenced) {
    SteppedPlayClock clock;
    TestWindowOptions options;
    options.deviceNames = {"Outboard"};
    options.playClock = &clock;
    options.portClock = [&clock] { return clock.Now(); };
    TestWindow test(options);
    Form1& window = *test.window;
    window.show();
    Song song;
    PutNote(song, 0, 60, 0, 5, 0);
    const QString path = test.folder.filePath(QStringLiteral("song.mia"));
    ASSERT_TRUE(SaveProject(path.toStdString(), song));
    test.dialogs.fileNames.push_back(path);
    window.Menu().mOpen->trigger();
    test.Synth()->ClearEvents();

    auto step = [&] {
        ASSERT_TRUE(QTest::qWaitFor([&] { return clock.WaitingForLaterTime(); }, 20000));
        clock.Advance(Ms(clock.ParkedUntilMs() - clock.NowMs()));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return clock.WaitingForLaterTime() || !window.PlayInProgress(); }, 20000));
        QCoreApplication::processEvents();
    };
    QTest::mouseClick(window.findChild<QToolButton*>(QStringLiteral("PlayAndStop_0")),
                      Qt::LeftButton);
    step();
    ASSERT_EQ(window.Menu().Device.size(), 2);
    window.Menu().Device[1]->trigger();
    EXPECT_TRUE(window.Menu().Device[1]->isChecked());
    step();
    QTest::mouseClick(window.findChild<QToolButton*>(QStringLiteral("PlayAndStop_1")),
                      Qt::LeftButton);
    for (int i = 0; i < 5 && window.PlayInProgress(); ++i) {
        step();
    }
    ASSERT_FALSE(window.PlayInProgress());

    QStringList synth;
    for (const RecordingPort::Event& event : test.Synth()->Events()) {
        synth << (event.Kind == RecordingPort::EventKind::Message ? Hex(event.Message)
                                                                  : QStringLiteral("close"));
    }
    // Step 0 started the note; the change of device ended it, then closed the synthesizer.
    EXPECT_EQ(synth,
              (QStringList{"B0 00 00", "B0 20 00", "C0 00", "90 43 7F", "80 43 00", "close"}));
    QStringList outboard;
    for (const RecordingPort::Event& event : test.ports->Port(0)->Events()) {
        if (event.Kind == RecordingPort::EventKind::Message) {
            outboard << Hex(event.Message);
        }
    }
    // Steps 1 and 2 are continuations and send nothing; the end of play still ends the note.
    EXPECT_EQ(outboard, QStringList{"80 43 00"});
}

// --- The play cursor and the view following it

class PlayCursorTest : public PlayWindowTest, public testing::WithParamInterface<bool> {
protected:
    PlayCursorTest() {
        if (GetParam()) {
            window.Menu().mUseAlphaBlending->trigger();
        }
        ResizeInner(710, 565); // 40 columns (the window's smallest), 25 rows
    }

    // A song the view can page through: a note in view on every track, up to `lastStep`.
    void OpenBusySong(int lastStep) {
        Song song;
        for (int t = 0; t < TrackCount; ++t) {
            for (int s = t; s + 2 <= lastStep; s += 9) {
                PutNote(song, t, 56 + 2 * t, s, s + 2, t * 3);
            }
        }
        PutNote(song, 0, 60, lastStep, lastStep, 0);
        Open(song);
    }
};

TEST_P(PlayCursorTest, TheCursorMovesColumnByColumnAndTheViewPagesAtTheRightEdge) {
    ASSERT_EQ(board.view.ViewLastCol, 39);
    OpenBusySong(120);
    const QImage before = board.surface.MusicBox().copy();
    ClickPlay();
    ExpectNoCursor();
    EXPECT_EQ(board.surface.MusicBox(), before);
    for (int step = 0; step <= 85; ++step) {
        SCOPED_TRACE(step);
        Step();
        const int first = step < 40 ? 0 : step < 80 ? 40 : 80;
        ASSERT_EQ(board.view.FirstStep, first);
        EXPECT_EQ(Bar("HScroll1")->value(), first + 20);
        EXPECT_EQ(FirstRulerLabel(), QStringLiteral("%1@40").arg(first / 4));
        ExpectCursorAt(step - first);
        if (step == 39) {
            EXPECT_EQ(board.CursorCol, 39); // the last column: not put back, the page redraws
        }
    }
    ClickStop();
    Step();
    ExpectCursorAt(86 - 80);
    Step();
    EXPECT_FALSE(window.PlayInProgress());
    ExpectNoCursor(); // the end-of-play redraw removes the last cursor
}

TEST_P(PlayCursorTest, NearTheEndTheViewStaysAtStep999AndStep1000TouchesOnlyTheLastPixelColumn) {
    OpenBusySong(1000);
    Bar("HScroll1")->setSliderPosition(940 + 20);
    ClickRuler(0);
    ASSERT_EQ(window.Edit().InsertPos, 940);
    ClickPlay();
    for (int step = 940; step <= 1000; ++step) {
        SCOPED_TRACE(step);
        Step();
        const int first = step < 980 ? 940 : 960;
        ASSERT_EQ(board.view.FirstStep, first);
        EXPECT_EQ(board.view.LastStep, first + 39);
        ExpectCursorAt(step - first);
    }
    // Step 1000 lies right of the view: only the board's last pixel column shows the cursor.
    const QImage& image = board.surface.MusicBox();
    const QImage clean = CleanBoard();
    const int W = image.width();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < W - 1; ++x) {
            ASSERT_EQ(image.pixel(x, y), clean.pixel(x, y)) << x << ", " << y;
        }
        ASSERT_EQ(image.pixel(W - 1, y),
                  GetParam() ? Blended(Green, clean.pixel(W - 1, y)) : Green);
    }
    PlayToEnd();
    ExpectNoCursor();
}

TEST_P(PlayCursorTest, AViewScrolledBackJumpsToThePlayPositionAtTheNextStep) {
    OpenBusySong(120);
    ClickPlay();
    for (int step = 0; step <= 45; ++step) {
        Step();
    }
    ASSERT_EQ(board.view.FirstStep, 40);
    Bar("HScroll1")->triggerAction(QScrollBar::SliderPageStepSub); // steps 0 to 39
    ASSERT_EQ(board.view.FirstStep, 0);
    ExpectNoCursor(); // the scroll redrew the board
    Step();           // step 46
    EXPECT_EQ(board.view.FirstStep, 46);
    EXPECT_EQ(FirstRulerLabel(), QStringLiteral("12@72"));
    ExpectCursorAt(0);
    Step();
    ExpectCursorAt(1);

    // Scrolled back only a little, the play position stays in view: no jump.
    Bar("HScroll1")->triggerAction(QScrollBar::SliderSingleStepSub);
    ASSERT_EQ(board.view.FirstStep, 45);
    Step(); // step 48
    EXPECT_EQ(board.view.FirstStep, 45);
    ExpectCursorAt(3);

    // Rows scrolled: the next cursor stands on the redrawn board.
    Bar("VScroll1")->triggerAction(QScrollBar::SliderSingleStepAdd);
    ASSERT_EQ(board.view.FirstRow, 56);
    Step(); // step 49
    ExpectCursorAt(4);
    ClickStop();
    PlayToEnd();
}

TEST_P(PlayCursorTest, AViewScrolledAheadStaysUntilThePlayPositionHasPassedItsRightEdge) {
    OpenBusySong(120);
    ClickPlay();
    Step();
    Step();                                                        // step 1
    Bar("HScroll1")->triggerAction(QScrollBar::SliderPageStepAdd); // steps 40 to 79
    ASSERT_EQ(board.view.FirstStep, 40);
    for (int step = 2; step <= 80; ++step) {
        SCOPED_TRACE(step);
        Step();
        const int first = step < 80 ? 40 : 80;
        ASSERT_EQ(board.view.FirstStep, first);
        ExpectCursorAt(step - first);
        if (step == 39 && !GetParam()) {
            // One column left of the view, only the hatched frame's right edge reaches the board.
            EXPECT_EQ(board.surface.MusicBox().pixel(0, 100), Green);
        }
    }
    ClickStop();
    PlayToEnd();
}

TEST_P(PlayCursorTest, AResizeDuringPlayDrawsTheNextCursorWithTheNewGeometry) {
    OpenBusySong(120);
    ClickPlay();
    for (int step = 0; step <= 10; ++step) {
        Step();
    }
    ResizeInner(70 + 16 * 50, 165 + 16 * 30); // 50 columns, 30 rows
    ASSERT_EQ(board.view.ViewLastCol, 49);
    ASSERT_EQ(board.view.ViewLastRow, 29);
    ExpectNoCursor();
    Step(); // step 11
    ExpectCursorAt(11);
    Step();
    ExpectCursorAt(12);

    ResizeInner(710, 565);
    Step(); // step 13 is still in view
    ExpectCursorAt(13);
    ClickStop();
    PlayToEnd();
}

TEST_P(PlayCursorTest, SwitchingTheOptionDuringPlayDrawsTheNextCursorInTheNewStyle) {
    OpenBusySong(120);
    ClickPlay();
    Step(); // the cursor over the insertion marker, whose two styles differ
    window.Menu().mUseAlphaBlending->trigger();
    ASSERT_NE(board.UseAlpha, GetParam());
    ExpectNoCursor(); // the whole board in the new style
    for (int step = 1; step <= 3; ++step) {
        Step();
        ExpectCursorAt(step);
    }
    window.Menu().mUseAlphaBlending->trigger();
    Step();
    ExpectCursorAt(4);
    ClickStop();
    PlayToEnd();
}

TEST_P(PlayCursorTest, ARedrawWhilePlayIsFinishingIsNotUndoneByTheLastStepsCursor) {
    OpenBusySong(120);
    ClickPlay();
    for (int step = 0; step <= 2; ++step) {
        Step();
    }
    ClickStop();
    // The cursor stands over a note of track 3; hiding the track redraws the board without it.
    QTest::mouseClick(Button("TrackHide_2"), Qt::LeftButton);
    ASSERT_TRUE(window.Edit().IsHidden(2));
    ExpectNoCursor();
    Step(); // step 3, the one being waited for
    ExpectCursorAt(3);
    Step();
    ExpectNoCursor();
}

INSTANTIATE_TEST_SUITE_P(BothStyles, PlayCursorTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& param) {
                             return param.param ? std::string("Blended") : std::string("Hatched");
                         });

} // namespace
} // namespace tolvane
