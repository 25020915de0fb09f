// The built-in "On-Screen Keyboard": Ctrl+K opens it while its companion is missing; its keys,
// the computer keyboard while it is active and the MIDI input sound the edit track's instrument
// on its channel, and with Step entry on they write notes at the insertion position.

#include "midi/short_message.h"
#include "shell/input_menu.h"
#include "shell/keyboard_controller.h"
#include "shell/keyboard_window.h"
#include "shell/piano_keys.h"
#include "test_support/imported_notes.h"
#include "test_support/note_fixtures.h"
#include "test_support/window_driver.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>

#include <thread>

namespace tolvane {
namespace {

using testing_midi::Notes;
using testing_midi::NotesOf;

// Each test gets a fresh main window from WindowDriver, and window refers to it.
class KeyboardWindowTest : public testing::Test {
protected:
    KeyboardWindowTest() : window(driver.Window()) {}

    KeyboardWindow* Open() {
        // Pending events run first, so the board is ready to take Ctrl+K.
        QCoreApplication::processEvents();
        QTest::keyClick(driver.Board(), Qt::Key_K, Qt::ControlModifier);
        // The keyboard is made as a child of the main window, so findChild finds it.
        auto* keyboard = window.findChild<KeyboardWindow*>();
        EXPECT_NE(keyboard, nullptr);
        // The offscreen platform has no window manager to carry out the window's activation.
        QApplication::setActiveWindow(keyboard);
        EXPECT_TRUE(WindowDriver::WaitFor([keyboard] {
            return keyboard != nullptr && QApplication::activeWindow() == keyboard;
        }));
        return keyboard;
    }

    // The note-ons and note-offs the built-in synthesizer received since the last call.
    MessageList NotesSent() {
        MessageList notes;
        // The high nibble of the status gives the kind whatever the channel: 0x80 is a note-off
        // and 0x90 a note-on. The events are cleared, so the next call starts afresh.
        for (const ShortMessage m : driver.Test().Synth()->Messages()) {
            const int kind = StatusOf(m) & 0xF0;
            if (kind == 0x80 || kind == 0x90) {
                notes.push_back(ShortMessageHex(m));
            }
        }
        driver.Test().Synth()->ClearEvents();
        return notes;
    }

    static void Type(QWidget* keys, const char* characters) {
        for (const char* c = characters; *c != '\0'; ++c) {
            // Qt::Key values for letters and digits equal their upper-case character codes, so 'z'
            // becomes Qt::Key_Z.
            QTest::keyClick(keys, static_cast<Qt::Key>(QChar(*c).toUpper().unicode()));
        }
    }

    // Alt+S: the key played next is entered already.
    static void TurnStepEntryOn(KeyboardWindow* keyboard) {
        QTest::keyClick(keyboard->Keys(), Qt::Key_S, Qt::AltModifier);
        EXPECT_TRUE(keyboard->findChild<QCheckBox*>(QStringLiteral("StepEntry"))->isChecked());
    }

    void ChooseInstrument(int instrument) const {
        QComboBox* list = driver.InstrumentList();
        // setCurrentIndex does not emit activated, the signal that chooses an instrument, so it is
        // emitted by hand.
        list->setCurrentIndex(instrument);
        emit list->activated(instrument);
    }

    QString UndoText() const { return window.Menu().mUndo->text(); }

    WindowDriver driver;
    Form1& window;
};

TEST_F(KeyboardWindowTest, CtrlKOpensAPianoOfEveryKeyNamedLikeTheRows) {
    KeyboardWindow* keyboard = Open();
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->windowTitle(), QStringLiteral("On-Screen Keyboard"));
    // A key's rectangle centre must map back to that key, at both ends of the range and for the
    // black key 61.
    EXPECT_EQ(PianoKeys::KeyAt(PianoKeys::KeyRect(60).center()), 60);
    EXPECT_EQ(PianoKeys::KeyAt(PianoKeys::KeyRect(61).center()), 61);
    EXPECT_EQ(PianoKeys::KeyAt(PianoKeys::KeyRect(127).center()), 127);
    EXPECT_EQ(PianoKeys::KeyAt(PianoKeys::KeyRect(0).center()), 0);
    // Five octaves of white keys in view, the rest scrolled to.
    EXPECT_GE(keyboard->Keys()->visibleRegion().boundingRect().width(),
              5 * 7 * PianoKeys::WhiteWidth);
    EXPECT_LT(keyboard->Keys()->visibleRegion().boundingRect().width(), keyboard->Keys()->width());
    EXPECT_TRUE(keyboard->Keys()->visibleRegion().contains(PianoKeys::KeyRect(60).center()));
    // The tracker's base is named 5C, which is the key 60 that Z plays.
    EXPECT_EQ(keyboard->findChild<QLabel*>(QStringLiteral("Octaves"))->text(),
              QStringLiteral("Z = 5C (Page Up/Down)"));
}

TEST_F(KeyboardWindowTest, AClickSoundsTheKeyWithTheEditTracksInstrumentOnItsChannel) {
    // Track 2 plays on channel 2. The program change C2 28 sets instrument 40 (0x28), and key 60
    // sounds as 92 3C 7F and 82 3C 00.
    driver.Click(QStringLiteral("TrackSel_2"));
    ChooseInstrument(40);
    KeyboardWindow* keyboard = Open();
    ASSERT_NE(keyboard, nullptr);
    const MessageList before = driver.Sent();
    EXPECT_NE(std::find(before.begin(), before.end(), "C2 28"), before.end());
    NotesSent();
    const QPoint middleC = PianoKeys::KeyRect(60).center();
    QTest::mousePress(keyboard->Keys(), Qt::LeftButton, {}, middleC);
    EXPECT_EQ(NotesSent(), (MessageList{"92 3C 7F"}));
    QTest::mouseRelease(keyboard->Keys(), Qt::LeftButton, {}, middleC);
    EXPECT_EQ(NotesSent(), (MessageList{"82 3C 00"}));

    // A percussion sound: its key on the percussion channel, whatever key is played.
    ChooseInstrument(128 + 10);
    NotesSent();
    const QPoint key70 = PianoKeys::KeyRect(70).center();
    QTest::mousePress(keyboard->Keys(), Qt::LeftButton, {}, key70);
    QTest::mouseRelease(keyboard->Keys(), Qt::LeftButton, {}, key70);
    const MessageList drum = NotesSent();
    ASSERT_EQ(drum.size(), 2U);
    EXPECT_EQ(drum[0].substr(0, 2), "99");
    EXPECT_EQ(drum[1].substr(0, 2), "89");
    EXPECT_EQ(drum[0].substr(3, 2), drum[1].substr(3, 2));
}

TEST_F(KeyboardWindowTest, TheComputerKeyboardPlaysTwoOctavesWhileTheWindowIsActive) {
    KeyboardWindow* keyboard = Open();
    ASSERT_NE(keyboard, nullptr);
    NotesSent();
    QTest::keyPress(keyboard->Keys(), Qt::Key_Z);
    // Z plays the tracker's base, key 60 (0x3C).
    EXPECT_EQ(NotesSent(), (MessageList{"90 3C 7F"}));
    // A press marked as auto-repeat must sound nothing.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"), true);
    QApplication::sendEvent(keyboard->Keys(), &repeat);
    QTest::keyPress(keyboard->Keys(), Qt::Key_C); // together: a chord
    QTest::keyPress(keyboard->Keys(), Qt::Key_I);
    QTest::keyRelease(keyboard->Keys(), Qt::Key_Z);
    QTest::keyRelease(keyboard->Keys(), Qt::Key_C);
    QTest::keyRelease(keyboard->Keys(), Qt::Key_I);
    EXPECT_EQ(NotesSent(),
              (MessageList{"90 40 7F", "90 54 7F", "80 3C 00", "80 40 00", "80 54 00"}));
    QTest::keyClick(keyboard->Keys(), Qt::Key_PageUp);
    QTest::keyClick(keyboard->Keys(), Qt::Key_2);
    QTest::keyClick(keyboard->Keys(), Qt::Key_PageDown);
    QTest::keyClick(keyboard->Keys(), Qt::Key_PageDown);
    QTest::keyClick(keyboard->Keys(), Qt::Key_M);
    // Page Up raises every key an octave, so 2 sounds 0x55 (85). Two Page Downs leave the base at
    // 48, where M sounds 0x3B (59).
    EXPECT_EQ(NotesSent(), (MessageList{"90 55 7F", "80 55 00", "90 3B 7F", "80 3B 00"}));
    EXPECT_EQ(keyboard->findChild<QLabel*>(QStringLiteral("Octaves"))->text(),
              QStringLiteral("Z = 4C (Page Up/Down)"));

    // Held keys come up when the window stops being active; the board's keys are its own.
    QTest::keyPress(keyboard->Keys(), Qt::Key_X);
    // X (0x32, key 50 at base 48) is still down when the main window becomes active, so its
    // note-off comes from the deactivation.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(NotesSent(), (MessageList{"90 32 7F", "80 32 00"}));
    // Z on the board is not the keyboard window's, so nothing sounds.
    QTest::keyClick(driver.Board(), Qt::Key_Z);
    EXPECT_EQ(NotesSent(), MessageList{});
}

TEST_F(KeyboardWindowTest, StepEntryWritesEachKeyAtTheInsertionPositionAsOneUndoStep) {
    KeyboardWindow* keyboard = Open();
    ASSERT_NE(keyboard, nullptr);
    TurnStepEntryOn(keyboard);
    // z, x, c and v are keys 60, 62, 64 and 65. They are written as rows 127 - key (67, 65, 63,
    // 62), one step each at steps 0 to 3, and InsertPos moves on to 4.
    Type(keyboard->Keys(), "zxcv");
    EXPECT_EQ(NotesOf(driver.CurrentSong()),
              (Notes{"t0 0-0 r67 i0", "t0 1-1 r65 i0", "t0 2-2 r63 i0", "t0 3-3 r62 i0"}));
    EXPECT_EQ(driver.Edit().InsertPos, 4);
    EXPECT_EQ(UndoText(), QStringLiteral("&Undo Step Entry"));

    // Backspace removes the last note and moves InsertPos back to 3.
    QTest::keyClick(keyboard->Keys(), Qt::Key_Backspace);
    EXPECT_EQ(NotesOf(driver.CurrentSong()),
              (Notes{"t0 0-0 r67 i0", "t0 1-1 r65 i0", "t0 2-2 r63 i0"}));
    EXPECT_EQ(driver.Edit().InsertPos, 3);

    // A chord of two steps: the second key on the next track; one Undo takes it back whole.
    auto* length = keyboard->findChild<QComboBox*>(QStringLiteral("StepLength"));
    QTest::keyClick(length, Qt::Key_Down); // "2 steps"
    // Q and E are down together: keys 72 and 76 (rows 55 and 51), both over steps 3-4, so
    // InsertPos moves 2 on to 5.
    QTest::keyPress(keyboard->Keys(), Qt::Key_Q);
    QTest::keyPress(keyboard->Keys(), Qt::Key_E);
    QTest::keyRelease(keyboard->Keys(), Qt::Key_Q);
    QTest::keyRelease(keyboard->Keys(), Qt::Key_E);
    EXPECT_EQ(NotesOf(driver.CurrentSong()),
              (Notes{"t0 0-0 r67 i0", "t0 1-1 r65 i0", "t0 2-2 r63 i0", "t0 3-4 r55 i0",
                     "t1 3-4 r51 i0"}));
    EXPECT_EQ(driver.Edit().InsertPos, 5);
    window.Menu().mUndo->trigger();
    EXPECT_EQ(NotesOf(driver.CurrentSong()),
              (Notes{"t0 0-0 r67 i0", "t0 1-1 r65 i0", "t0 2-2 r63 i0"}));
    // The second Undo takes back the Step Back, restoring the note at step 3.
    window.Menu().mUndo->trigger();
    EXPECT_EQ(NotesOf(driver.CurrentSong()),
              (Notes{"t0 0-0 r67 i0", "t0 1-1 r65 i0", "t0 2-2 r63 i0", "t0 3-3 r62 i0"}));
}

TEST_F(KeyboardWindowTest, MidiInputSoundsAndFeedsStepEntryThroughTheSameHub) {
    KeyboardWindow* keyboard = Open();
    ASSERT_NE(keyboard, nullptr);
    TurnStepEntryOn(keyboard);
    NotesSent();
    // The port chosen under MIDI Device > Input delivers on a thread of its own.
    auto* inputs = window.Menu().midi_devices->findChild<InputMenu*>();
    ASSERT_NE(inputs, nullptr);
    emit inputs->Menu()->aboutToShow();
    // The menu is filled when it is about to show; the second entry opens the fake port the driver
    // provides.
    inputs->Menu()->actions().at(1)->trigger();
    FakeMidiInput& port = driver.Test().input;
    ASSERT_TRUE(port.IsOpen());
    // The thread is joined before waiting, so all three messages have been delivered. sent
    // collects across tries, because NotesSent clears on every call.
    std::thread([&port] {
        port.Receive(NoteOnMessage(5, 67, 100));
        port.Receive(NoteOnMessage(5, 67, 0));
        port.Receive(ControlChangeMessage(5, 1, 10));
    }).join();
    MessageList sent;
    EXPECT_TRUE(WindowDriver::WaitFor([&] {
        for (const std::string& m : NotesSent()) {
            sent.push_back(m);
        }
        return sent.size() >= 2;
    }));
    // Key 67 at velocity 100 on channel 5 sounds on the edit track's channel 0 as 90 43 64. The
    // note-on at velocity 0 ends it as 80 43 00, and the control change makes no note.
    EXPECT_EQ(sent, (MessageList{"90 43 64", "80 43 00"}));
    // Step entry wrote key 67 as row 60 at step 0.
    EXPECT_EQ(NotesOf(driver.CurrentSong()), (Notes{"t0 0-0 r60 i0"}));
}

TEST_F(KeyboardWindowTest, TheBoardFollowsTheInsertionPosition) {
    KeyboardWindow* keyboard = Open();
    ASSERT_NE(keyboard, nullptr);
    TurnStepEntryOn(keyboard);
    auto* length = keyboard->findChild<QComboBox*>(QStringLiteral("StepLength"));
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(length, Qt::Key_Down); // on to "8 steps"
    }
    // Notes of 8 steps are typed until the insertion position, 8n after n notes, passes the last
    // step first in view. The board must then have scrolled to show it.
    const int lastInView = driver.View().LastStep();
    for (int i = 0; i * 8 <= lastInView; ++i) {
        Type(keyboard->Keys(), "z");
    }
    EXPECT_GT(driver.Edit().InsertPos, lastInView);
    EXPECT_GE(driver.Edit().InsertPos, driver.View().FirstStep());
    EXPECT_LE(driver.Edit().InsertPos, driver.View().LastStep());
}

// A slow song (a step of half a second), with a note far on so that play lasts.
Song SlowSong() {
    Song song;
    song.Tempo = 30;
    // Track 7, step 12, row 40: the note lies far enough on that play is still going at step 4,
    // when the take ends.
    testing_notes::PutNote(song, {7, 12, 1, 40, 0});
    return song;
}

TEST(KeyboardRecordTest, ATakeWritesTheNotesWherePlayWasAsOneUndoStep) {
    WindowDriver driver(SlowSong());
    Form1& window = driver.Window();
    // Ctrl+R checks Tools > Record.
    QTest::keyClick(driver.Board(), Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(window.Menu().mRecord->isChecked());
    PlayedNotes& hub = window.Keys().Notes();
    hub.KeyDown(50); // held since before play: not part of the take
    driver.Click(QStringLiteral("PlayAndStop_0"));
    const BoardController& board = window.BoardView();
    // The play cursor's column marks when each key goes down or up.
    ASSERT_TRUE(WindowDriver::WaitFor([&] { return board.CursorCol() == 1; }));
    hub.KeyUp(50);
    hub.KeyDown(60);
    hub.KeyDown(64);
    ASSERT_TRUE(WindowDriver::WaitFor([&] { return board.CursorCol() == 3; }));
    hub.KeyUp(60);
    hub.KeyDown(67);
    ASSERT_TRUE(WindowDriver::WaitFor([&] { return board.CursorCol() == 4; }));
    hub.KeyUp(64);
    hub.KeyUp(67);
    driver.Click(QStringLiteral("PlayAndStop_1"));
    ASSERT_TRUE(WindowDriver::WaitFor([&] { return !window.PlayInProgress(); }));
    // Key 60 (row 67), down at step 1 and up at 3, is written 1-2. Key 64 (row 63), from 1 to 4,
    // is written 1-3, and key 67 (row 60), from 3 to 4, is written 3-3. Notes held together go on
    // successive tracks, and key 50 left nothing.
    EXPECT_EQ(NotesOf(driver.CurrentSong()),
              (Notes{"t0 1-2 r67 i0", "t1 1-3 r63 i0", "t2 3-3 r60 i0", "t7 12-12 r40 i0"}));
    EXPECT_EQ(window.Menu().mUndo->text(), QStringLiteral("&Undo Record"));
    // One Undo takes back the whole take.
    window.Menu().mUndo->trigger();
    EXPECT_EQ(NotesOf(driver.CurrentSong()), (Notes{"t7 12-12 r40 i0"}));

    // Without Record, play writes nothing.
    QTest::keyClick(driver.Board(), Qt::Key_R, Qt::ControlModifier);
    driver.Click(QStringLiteral("PlayAndStop_0"));
    ASSERT_TRUE(WindowDriver::WaitFor([&] { return board.CursorCol() == 1; }));
    hub.KeyDown(60);
    hub.KeyUp(60);
    driver.Click(QStringLiteral("PlayAndStop_1"));
    ASSERT_TRUE(WindowDriver::WaitFor([&] { return !window.PlayInProgress(); }));
    EXPECT_EQ(NotesOf(driver.CurrentSong()), (Notes{"t7 12-12 r40 i0"}));
}

} // namespace
} // namespace tolvane
