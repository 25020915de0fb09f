// The built-in "Audio Mixer": View > Audio Mixer opens it while its companion is missing; its
// controls take the keyboard and the mouse, change the song's mix as steps of the history, and
// the volume and pan go out on the tracks' channels at once.

#include "midi/short_message.h"
#include "shell/mixer_window.h"
#include "test_support/note_fixtures.h"
#include "test_support/window_driver.h"

#include <QAction>
#include <QLabel>
#include <QSlider>

namespace tolvane {
namespace {

// Each test gets a fresh main window driven through WindowDriver, with instruments set on the
// first two tracks of its song.
class MixerWindowTest : public testing::Test {
protected:
    MixerWindowTest() : driver(SongWithInstruments()), window(driver.Window()) {}

    static Song SongWithInstruments() {
        Song song;
        // Instrument 33 on track 1 is checked later as the tooltip "33 Finger Electric Bass" on a
        // strip label.
        song.TrackInst[0] = 33;
        song.TrackInst[1] = 129;
        return song;
    }

    // The Audio Mixer item is found by its companion program's file name; when the companion is
    // missing, triggering it opens the built-in window.
    QAction* AudioMixerItem() const {
        for (const LauncherItem& item : window.Menu().Launchers) {
            if (item.fileName == QStringLiteral("Tolvane Mixdesk.exe")) {
                return item.action;
            }
        }
        ADD_FAILURE() << "no Audio Mixer item";
        return nullptr;
    }

    // Opens the mixer through the menu, as a user does, and waits until it is the active window so
    // that later keys reach its controls.
    MixerWindow* Open() {
        AudioMixerItem()->trigger();
        auto* mixer = window.findChild<MixerWindow*>();
        EXPECT_NE(mixer, nullptr);
        // The keys go to the active window: Space is the main window's Play there. (The main
        // window's own activation at its start may still be pending.)
        QCoreApplication::processEvents();
        EXPECT_TRUE(mixer != nullptr && QTest::qWaitForWindowActive(mixer));
        return mixer;
    }

    template <typename T> T* In(MixerWindow* mixer, const QString& name) const {
        T* control = mixer->findChild<T*>(name);
        EXPECT_NE(control, nullptr) << name.toStdString();
        return control;
    }

    // The controller messages the built-in synthesizer received since the last call.
    std::vector<std::string> ControllersSent() const {
        std::vector<std::string> sent;
        for (const ShortMessage m : driver.Test().Synth()->Messages()) {
            // A status with high nibble 0xB0 is a MIDI control change on any channel; only the
            // volume and pan controllers are kept, so other messages to the synthesizer are
            // ignored.
            if ((StatusOf(m) & 0xF0) == 0xB0 &&
                (Data1Of(m) == VolumeController || Data1Of(m) == PanController)) {
                sent.push_back(ShortMessageHex(m));
            }
        }
        // Clearing makes each call report only what was sent since the previous one, so each check
        // sees one action at a time.
        driver.Test().Synth()->ClearEvents();
        return sent;
    }

    QString UndoText() const { return window.Menu().mUndo->text(); }

    WindowDriver driver;
    Form1& window;
};

TEST_F(MixerWindowTest, TheMenuItemOpensOneStripPerTrackAtTheGeneralMidiDefaults) {
    QAction* item = AudioMixerItem();
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_TRUE(item->toolTip().startsWith(QStringLiteral("Opens the built-in window")));
    MixerWindow* mixer = Open();
    ASSERT_NE(mixer, nullptr);
    EXPECT_TRUE(mixer->isVisible());
    EXPECT_EQ(mixer->windowTitle(), QStringLiteral("Audio Mixer"));
    EXPECT_FALSE(mixer->isModal());
    for (int t = 1; t <= TrackCount; ++t) {
        SCOPED_TRACE(t);
        auto* volume = In<QSlider>(mixer, QStringLiteral("MixerVolume%1").arg(t));
        auto* pan = In<QSlider>(mixer, QStringLiteral("MixerPan%1").arg(t));
        ASSERT_TRUE(volume != nullptr && pan != nullptr);
        EXPECT_EQ(volume->value(), 100);
        EXPECT_EQ(pan->value(), 64);
        for (QWidget* control : std::initializer_list<QWidget*>{
                 volume, pan, In<QWidget>(mixer, QStringLiteral("MixerMute%1").arg(t)),
                 In<QWidget>(mixer, QStringLiteral("MixerSolo%1").arg(t))}) {
            EXPECT_FALSE(control->toolTip().isEmpty()) << control->objectName().toStdString();
            EXPECT_EQ(control->focusPolicy(), Qt::StrongFocus);
        }
    }
    QStringList labels;
    for (const QLabel* label : mixer->findChildren<QLabel*>()) {
        labels << label->toolTip();
    }
    EXPECT_TRUE(labels.contains(QStringLiteral("33 Finger Electric Bass")));
    EXPECT_EQ(MixerWindow::PanText(64), QStringLiteral("C"));
    EXPECT_EQ(MixerWindow::PanText(20), QStringLiteral("L44"));
    EXPECT_EQ(MixerWindow::PanText(127), QStringLiteral("R63"));
    EXPECT_EQ(ControllersSent(), std::vector<std::string>{}) << "opening changes nothing";
}

TEST_F(MixerWindowTest, TheKeyboardMovesAFaderAndTheChangeGoesOutAtOnceAsOneStep) {
    MixerWindow* mixer = Open();
    ASSERT_NE(mixer, nullptr);
    auto* volume = In<QSlider>(mixer, QStringLiteral("MixerVolume1"));
    volume->setFocus();
    for (int k = 0; k < 3; ++k) {
        // Three Up keys take track 1 from 100 to 103, each step sent at once: "B0 07 65" is
        // channel 0, controller 7, value 0x65 = 101.
        QTest::keyClick(volume, Qt::Key_Up);
    }
    EXPECT_EQ(window.CurrentSong().Mix[0].Volume, 103);
    EXPECT_EQ(ControllersSent(), (std::vector<std::string>{"B0 07 65", "B0 07 66", "B0 07 67"}));
    EXPECT_EQ(UndoText(), QStringLiteral("&Undo Volume"));

    auto* pan = In<QSlider>(mixer, QStringLiteral("MixerPan2"));
    // Home moves the pan to 0, sent on channel 1 as "B1 0A 00".
    QTest::keyClick(pan, Qt::Key_Home);
    EXPECT_EQ(window.CurrentSong().Mix[1].Pan, 0);
    EXPECT_EQ(ControllersSent(), std::vector<std::string>{"B1 0A 00"});
    EXPECT_TRUE(window.Document().Unsaved());

    // The first Undo takes back the pan and the second takes back the three key presses together;
    // each sends the restored value, 0x40 = 64 and 0x64 = 100.
    window.Menu().mUndo->trigger();
    EXPECT_EQ(window.CurrentSong().Mix[1].Pan, 64);
    EXPECT_EQ(pan->value(), 64) << "the window follows Undo";
    window.Menu().mUndo->trigger();
    EXPECT_EQ(window.CurrentSong().Mix[0].Volume, 100) << "the three key presses were one step";
    EXPECT_EQ(volume->value(), 100);
    EXPECT_EQ(ControllersSent(), (std::vector<std::string>{"B1 0A 40", "B0 07 64"}));
}

TEST_F(MixerWindowTest, MuteAndSoloAreClickedAndUndoneOneAtATime) {
    MixerWindow* mixer = Open();
    ASSERT_NE(mixer, nullptr);
    // One mouse click and one Space key each make their own step, so a single Undo removes only
    // the solo.
    QTest::mouseClick(In<QWidget>(mixer, QStringLiteral("MixerMute3")), Qt::LeftButton);
    auto* solo = In<QWidget>(mixer, QStringLiteral("MixerSolo4"));
    solo->setFocus();
    QTest::keyClick(solo, Qt::Key_Space);
    EXPECT_TRUE(window.CurrentSong().Mix[2].Mute);
    EXPECT_TRUE(window.CurrentSong().Mix[3].Solo);
    EXPECT_EQ(UndoText(), QStringLiteral("&Undo Solo"));
    window.Menu().mUndo->trigger();
    EXPECT_FALSE(window.CurrentSong().Mix[3].Solo);
    EXPECT_EQ(UndoText(), QStringLiteral("&Undo Mute"));
    EXPECT_EQ(ControllersSent(), std::vector<std::string>{}) << "mute and solo send nothing";
}

TEST_F(MixerWindowTest, TheMasterVolumeIsTheSynthesizersNotTheSongs) {
    MixerWindow* mixer = Open();
    ASSERT_NE(mixer, nullptr);
    auto* master = In<QSlider>(mixer, QStringLiteral("MixerMaster"));
    // Page Down moves the master by its page step of 8, from 100 to 92, while the song's mix and
    // its saved state stay untouched.
    QTest::keyClick(master, Qt::Key_PageDown);
    EXPECT_EQ(driver.Test().output->MasterVolume(), 92);
    EXPECT_FALSE(window.Document().Unsaved());
    EXPECT_EQ(window.CurrentSong().Mix, SongMix{});
}

TEST_F(MixerWindowTest, ANewSongsMixIsShownAndSent) {
    MixerWindow* mixer = Open();
    ASSERT_NE(mixer, nullptr);
    // End drives track 8 to the top; the ControllersSent call that follows drains that message, so
    // only what New sends is checked.
    QTest::keyClick(In<QSlider>(mixer, QStringLiteral("MixerVolume8")), Qt::Key_End);
    ControllersSent();
    window.Menu().mNew->trigger();
    EXPECT_EQ(In<QSlider>(mixer, QStringLiteral("MixerVolume8"))->value(), 100);
    // The new song's default volume goes out on channel 7 as "B7 07 64", where 0x64 = 100.
    EXPECT_EQ(ControllersSent(), std::vector<std::string>{"B7 07 64"});
}

TEST(MixerOutputTest, AnOutputChosenUnderMidiDeviceGetsTheVolumeAndPanNotAtTheirDefaults) {
    Song song;
    song.Mix[2].Pan = 10;
    song.Mix[5].Volume = 127;
    const WindowDriver driver(song, TestWindowOptions::WithDevices({"Port A"}));
    // Choosing the device opens the port the test reads as Port(0); only the two values that
    // differ from the defaults go out: pan 10 as 0x0A on channel 2, and volume 127 as 0x7F on
    // channel 5.
    driver.Window().Menu().Device[1]->trigger();
    RecordingPort* port = driver.Test().ports->Port(0);
    ASSERT_NE(port, nullptr);
    std::vector<std::string> sent;
    for (const ShortMessage m : port->Messages()) {
        sent.push_back(ShortMessageHex(m));
    }
    EXPECT_EQ(sent, (std::vector<std::string>{"B2 0A 0A", "B5 07 7F"}));
}

} // namespace
} // namespace tolvane
