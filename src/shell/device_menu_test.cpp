/*
 * Drives a whole test window through the MIDI Device menu and checks, port by port, what was
 * opened, closed and sent. Item 0 is the MIDI Mapper, recorded as the port with id -1 and logged
 * as "synth"; item n is system port n-1. CountedOptions gives every port one shared clock, so
 * PortLog can merge their events into one ordered list, and the tests that compare logs need it.
 * Choose triggers an item's action as a click would, which reaches DeviceMenu::DeviceClick. The
 * lost-output tests send news from another thread, and the report only arrives once the window's
 * event loop runs the queued call.
 */
#include "test_support/window_driver.h"

#include <QAction>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <thread>

namespace tolvane {
namespace {

// Each name carries an ampersand, which a menu caption would otherwise take as a mnemonic;
// Captions checks that it comes back as written. For i = 1 the name is "Port 1 & Co:129".
std::vector<std::string> PortNames(int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        names.push_back("Port " + std::to_string(i) + " & Co:" + std::to_string(128 + i));
    }
    return names;
}

// Every port stamps its events from one counter, so the events of all ports can be put in the
// order they happened.
TestWindowOptions CountedOptions(std::vector<std::string> names) {
    // Shared by every copy of the lambda, so all ports draw from one count: the first event
    // stamped gets 1 ns, the next 2 ns. No two events share a time, which PortLog's map needs in
    // order to keep them all.
    auto counter = std::make_shared<long>(0);
    TestWindowOptions options;
    options.deviceNames = std::move(names);
    options.portClock = [counter] {
        return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(++*counter));
    };
    return options;
}

// The opens, closes and note messages of every port, in order: "synth open", "0 close",
// "synth 80 3C 00".
std::vector<std::string> PortLog(const WindowDriver& w, int deviceCount) {
    std::map<std::chrono::steady_clock::time_point, std::string> log;
    // Id -1 is the MIDI Mapper. A port that was never opened has no record and is skipped, as
    // device 2 is in the switching test.
    for (int id = -1; id < deviceCount; ++id) {
        const RecordingPort* port = w.Test().ports->Port(id);
        if (port == nullptr) {
            continue;
        }
        const std::string name = id < 0 ? "synth" : std::to_string(id);
        for (const RecordingPort::Event& event : port->Events()) {
            switch (event.Kind) {
            case RecordingPort::EventKind::Open:
                log[event.Time] = name + " open";
                break;
            case RecordingPort::EventKind::Close:
                log[event.Time] = name + " close";
                break;
            case RecordingPort::EventKind::Message:
                // Masking with 0xE0 keeps status bytes 0x80 to 0x9F, note-off and note-on on any
                // channel: 0x91 passes, while 0xB0 gives 0xA0 and is dropped.
                if ((StatusOf(event.Message) & 0xE0) == 0x80) { // note-on or note-off
                    log[event.Time] = name + " " + ShortMessageHex(event.Message);
                }
                break;
            }
        }
    }
    std::vector<std::string> ordered;
    // The map is keyed by the stamps, so walking it yields the events of all ports in the order
    // they happened.
    for (const auto& [time, line] : log) {
        ordered.push_back(line);
    }
    return ordered;
}

QStringList Captions(WindowDriver& w) {
    QStringList captions;
    // The outputs: the menu's items down to the Input submenu.
    for (QAction* item : w.Window().Menu().midi_devices->actions()) {
        if (item->isSeparator()) {
            break;
        }
        // Hidden items are not captions the user sees, so they are left out.
        if (item->isVisible()) {
            // An ampersand of a port name is doubled so that it shows as itself.
            captions << item->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
        }
    }
    return captions;
}

// The indices are positions in the menu's Device list, not port ids: 0 is the MIDI Mapper. An
// empty result means no item is checked, as after a lost output.
std::vector<int> CheckedItems(WindowDriver& w) {
    std::vector<int> checked;
    const QList<QAction*>& items = w.Window().Menu().Device;
    for (int i = 0; i < items.size(); ++i) {
        if (items[i]->isChecked()) {
            checked.push_back(i);
        }
    }
    return checked;
}

// Emits the action's triggered signal, which the menu connects to DeviceClick for this item and,
// when the window gave one, to its outputChanged.
void Choose(WindowDriver& w, int item) {
    w.Window().Menu().Device[item]->trigger();
}

// The window opens the MIDI Mapper once at start, and with no ports the Mapper is the only item.
TEST(DeviceMenuTest, WithoutPortsOnlyTheMapperIsListedAndChecked) {
    WindowDriver w;
    EXPECT_EQ(Captions(w), QStringList{QStringLiteral("MIDI Mapper")});
    EXPECT_EQ(CheckedItems(w), std::vector<int>{0});
    EXPECT_EQ(w.Test().Synth()->OpenCount(), 1);
    EXPECT_TRUE(w.Test().dialogs.messages.isEmpty());
}

TEST(DeviceMenuTest, ListsEveryPortByItsName) {
    // With 12 ports the last item is index 12, and it opens port 11.
    for (int count : {2, 12}) {
        SCOPED_TRACE(count);
        WindowDriver w(CountedOptions(PortNames(count)));
        QStringList expected{QStringLiteral("MIDI Mapper")};
        for (const std::string& name : PortNames(count)) {
            expected << QString::fromStdString(name);
        }
        EXPECT_EQ(Captions(w), expected);
        for (QAction* item : w.Window().Menu().Device) {
            EXPECT_TRUE(item->isEnabled()) << item->text().toStdString();
        }
        EXPECT_EQ(CheckedItems(w), std::vector<int>{0});

        // The last port is as reachable as the first.
        Choose(w, count);
        EXPECT_EQ(CheckedItems(w), std::vector<int>{count});
        EXPECT_EQ(w.Test().ports->Port(count - 1)->OpenCount(), 1);
    }
}

// Each choice closes the open output before it opens the new one, so in the log every close comes
// right before the next open.
TEST(DeviceMenuTest, ChoosingAnItemClosesTheOpenDeviceOpensItsOwnAndMovesTheCheckMark) {
    WindowDriver w(CountedOptions(PortNames(3)));
    ASSERT_EQ(PortLog(w, 3), (std::vector<std::string>{"synth open"}));

    Choose(w, 2);
    EXPECT_EQ(CheckedItems(w), std::vector<int>{2});
    Choose(w, 1);
    EXPECT_EQ(CheckedItems(w), std::vector<int>{1});
    Choose(w, 0);
    EXPECT_EQ(CheckedItems(w), std::vector<int>{0});

    EXPECT_EQ(PortLog(w, 3),
              (std::vector<std::string>{"synth open", "synth close", "1 open", "1 close", "0 open",
                                        "0 close", "synth open"}));
    EXPECT_EQ(w.Test().ports->Port(2), nullptr) << "device 2 was never chosen";
}

TEST(DeviceMenuTest, ChoosingTheCheckedItemClosesAndReopensIt) {
    WindowDriver w(CountedOptions(PortNames(2)));
    Choose(w, 2);
    Choose(w, 2);
    EXPECT_EQ(CheckedItems(w), std::vector<int>{2});
    EXPECT_EQ(PortLog(w, 2), (std::vector<std::string>{"synth open", "synth close", "1 open",
                                                       "1 close", "1 open"}));

    Choose(w, 0);
    Choose(w, 0);
    EXPECT_EQ(CheckedItems(w), std::vector<int>{0});
    // The Mapper was opened at start and by both choices of item 0, giving 3 opens. It was closed
    // by the switch to item 2 and by the second choice of item 0, giving 2 closes.
    EXPECT_EQ(w.Test().Synth()->OpenCount(), 3);
    EXPECT_EQ(w.Test().Synth()->CloseCount(), 2);
}

TEST(DeviceMenuTest, AFailedSynthOpenIsReportedOnceAndTheProgramGoesOn) {
    TestWindowOptions options = CountedOptions(PortNames(1));
    // Makes the Mapper's open fail with code 6, which both the box's line and its detail carry.
    options.synthOpenResult = 6;
    // Captured around the window's construction, because the report comes while the window opens
    // the Mapper.
    testing::internal::CaptureStderr();
    WindowDriver w(options);
    const std::string terminal = testing::internal::GetCapturedStderr();
    EXPECT_EQ(w.Test().dialogs.messages,
              QStringList{QStringLiteral("Couldn't open midi out, rc = 6")});
    // Below the line: what works without an output and where to choose another; why it failed
    // on request.
    ASSERT_EQ(w.Test().dialogs.messageInformative.size(), 1);
    EXPECT_EQ(w.Test().dialogs.messageInformative[0],
              QStringLiteral("Drawing, saving and the exports work without it. Another output can "
                             "be chosen under MIDI Device."));
    EXPECT_EQ(w.Test().dialogs.messageDetails,
              QStringList{QStringLiteral("Recording port set to fail with 6")});
    EXPECT_NE(terminal.find("tolvane-corlune: Couldn't open midi out, rc = 6 (Recording port set "
                            "to fail with 6)\n"),
              std::string::npos)
        << terminal;
    // A failed open leaves the check mark where it was put.
    EXPECT_EQ(CheckedItems(w), std::vector<int>{0});

    // Editing goes on with the sends going nowhere.
    w.DragCells(1, 3, 4);
    EXPECT_EQ(w.CurrentSong().NoteGrid[0][w.View().FirstStep() + 1], w.View().FirstRow() + 4);
    // Nothing reaches the Mapper, since it never opened.
    EXPECT_TRUE(w.Test().Synth()->Messages().empty());

    // Another device can be chosen and plays.
    Choose(w, 1);
    w.ClickCell(5, 4);
    // Port 0 belongs to item 1; the two messages are the ones the click sent.
    const std::vector<ShortMessage> sent = w.Test().ports->Port(0)->Messages();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(ShortMessageHex(sent[0]).substr(0, 2), "90");
    // Opening port 0 brought no second box.
    EXPECT_EQ(w.Test().dialogs.messages.size(), 1);
}

TEST(DeviceMenuTest, AFailedDeviceOpenIsReportedAndKeepsTheCheckMark) {
    WindowDriver w(CountedOptions(PortNames(2)));
    // Port 1, that is menu item 2, will fail to open with code 4.
    w.Test().ports->SetOpenResult(1, 4);
    Choose(w, 2);
    EXPECT_EQ(w.Test().dialogs.messages,
              QStringList{QStringLiteral("Couldn't open midi out, rc = 4")});
    // The mark moves to the chosen item even though its port did not open.
    EXPECT_EQ(CheckedItems(w), std::vector<int>{2});
    w.ClickCell(5, 4);
    // Port 1 gets nothing, because it never opened.
    EXPECT_TRUE(w.Test().ports->Port(1)->Messages().empty());

    Choose(w, 1);
    EXPECT_EQ(CheckedItems(w), std::vector<int>{1});
    w.ClickCell(6, 4);
    EXPECT_EQ(w.Test().ports->Port(0)->Messages().size(), 2u);
    EXPECT_EQ(w.Test().dialogs.messages.size(), 1);
}

TEST(DeviceMenuTest, ADeviceChosenDuringPlayTakesTheFollowingStepsAndTheOldOneFallsSilent) {
    Song song;
    // The slowest tempo keeps play going while the device is changed.
    song.Tempo = MinTempo;
    song.NoteGrid[0][0] = 60; // key 67 (0x43) for two steps
    song.NoteGrid[0][1] = 1060;
    song.NoteGrid[0][2] = 62; // key 65 (0x41)
    WindowDriver w(song, CountedOptions(PortNames(1)));
    w.Click(QStringLiteral("PlayAndStop_0"));
    ASSERT_TRUE(w.WaitForSent("90 43 7F"));
    // Chosen while key 0x43 is sounding on the Mapper.
    Choose(w, 1);
    EXPECT_EQ(CheckedItems(w), std::vector<int>{1});
    // Both waits must pass before the log is read, so that every send of the play is in it.
    ASSERT_TRUE(WindowDriver::WaitFor([&] { return !w.Window().IsPlaying(); }));
    ASSERT_TRUE(
        WindowDriver::WaitFor([&] { return w.Window().Player().State() == TransportState::Idle; }));
    // The Mapper gets the note-off of the sounding key before it closes. Port 0 then gets the
    // note-off of key 0x43 when its second step ends, followed by the next step's key 0x41.
    EXPECT_EQ(PortLog(w, 1), (std::vector<std::string>{"synth open", "synth 90 43 7F",
                                                       "synth 80 43 00", "synth close", "0 open",
                                                       "0 80 43 00", "0 90 41 7F", "0 80 41 00"}));
}

TEST(DeviceMenuTest, AnAuditionIsSwitchedOffBeforeItsDeviceCloses) {
    WindowDriver w(CountedOptions(PortNames(1)));
    QComboBox* list = w.InstrumentList();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down); // "1 Bright Acoustic Piano", auditioned
    Choose(w, 1);
    // The auditioned key 0x3C is switched off on the Mapper between its note-on and the close.
    EXPECT_EQ(PortLog(w, 1), (std::vector<std::string>{"synth open", "synth 90 3C 7F",
                                                       "synth 80 3C 00", "synth close", "0 open"}));
    // The audition's own note-off still comes, where it can do no harm.
    EXPECT_TRUE(WindowDriver::WaitFor([&] { return PortLog(w, 1).size() == 6; }));
}

TEST(DeviceMenuTest, TheNotesOfAHeldPressAreSwitchedOffBeforeTheirDeviceCloses) {
    Song song;
    song.NoteGrid[1][2] = 70; // another track's note at the pressed step: key 57 (0x39)
    WindowDriver w(song, CountedOptions(PortNames(1)));
    const int row = 60 - w.View().FirstRow(); // key 67 (0x43)
    // The pressed cell sounds its own note together with the other track's note at step 2.
    w.PressCell(2, row);
    Choose(w, 1);
    w.Release(WindowDriver::CellPoint(2, row));

    const std::vector<std::string> log = PortLog(w, 1);
    // An ASSERT, so that the six-entry slice below stays in range.
    ASSERT_GE(log.size(), 6u);
    // The first six entries run from the Mapper's open to its close. The four notes may come in
    // any order between them, so each one is looked up rather than compared in place.
    const std::vector<std::string> untilClose(log.begin(), log.begin() + 6);
    EXPECT_EQ(untilClose.front(), "synth open");
    EXPECT_EQ(untilClose.back(), "synth close");
    for (const char* note :
         {"synth 90 43 7F", "synth 91 39 7F", "synth 80 43 00", "synth 81 39 00"}) {
        EXPECT_NE(std::find(untilClose.begin(), untilClose.end(), note), untilClose.end()) << note;
    }
    // The note is drawn all the same.
    EXPECT_EQ(w.CurrentSong().NoteGrid[0][2], 60);
}

} // namespace
} // namespace tolvane

namespace tolvane {
namespace {

// The synthesizer playing through JACK when the server stops: play ends, the output is closed
// with no item checked, the user is told, and the song is as it was; choosing again opens it.
TEST(DeviceMenuTest, AnOutputLostDuringPlayEndsPlayAndIsClosedWithAMessage) {
    Song song;
    song.Tempo = MinTempo;
    song.NoteGrid[0][0] = 60; // key 67 (0x43) for two steps
    song.NoteGrid[0][1] = 1060;
    song.NoteGrid[0][2] = 62;
    WindowDriver w(song);
    // Kept to show that losing the output leaves the song and its saved state alone.
    const Song before = w.CurrentSong();
    w.Click(QStringLiteral("PlayAndStop_0"));
    ASSERT_TRUE(w.WaitForSent("90 43 7F"));
    RecordingPort* synth = w.Test().Synth();
    // Lose runs on another thread. The handler set in DeviceMenu's constructor queues OutputLost
    // onto the menu's thread, so it runs only when the event loop reaches it.
    std::thread([synth] { synth->Lose("The JACK server stopped"); }).join();

    ASSERT_TRUE(WindowDriver::WaitFor([&] { return !w.Window().IsPlaying(); }));
    ASSERT_TRUE(
        WindowDriver::WaitFor([&] { return w.Window().Player().State() == TransportState::Idle; }));
    EXPECT_EQ(w.Test().dialogs.messages, QStringList{QStringLiteral("The JACK server stopped")});
    // After a loss no item is checked, unlike after a failed open, which keeps its mark.
    EXPECT_TRUE(CheckedItems(w).empty());
    EXPECT_FALSE(w.Test().output->IsOpen());
    // A single close: the one that followed the loss.
    EXPECT_EQ(synth->CloseCount(), 1);
    EXPECT_EQ(w.CurrentSong(), before);
    EXPECT_FALSE(w.Window().Document().Unsaved());

    // Choosing the Mapper again reopens it, and no second box appears.
    Choose(w, 0);
    EXPECT_EQ(CheckedItems(w), std::vector<int>{0});
    EXPECT_TRUE(w.Test().output->IsOpen());
    EXPECT_EQ(w.Test().dialogs.messages.size(), 1);
}

// News of a device that is no longer the chosen one changes nothing.
TEST(DeviceMenuTest, ALostDeviceThatIsNoLongerChosenIsIgnored) {
    // No log is compared here, so the counted clock is not needed.
    WindowDriver w(TestWindowOptions::WithDevices(PortNames(1)));
    Choose(w, 1);
    // The Mapper was closed by the choice of item 1, so news about it concerns a device that is
    // not the chosen one.
    w.Test().Synth()->Lose("The JACK server stopped");
    // Gives any queued OutputLost a chance to run before the checks.
    QTest::qWait(50);
    EXPECT_EQ(CheckedItems(w), std::vector<int>{1});
    EXPECT_TRUE(w.Test().output->IsOpen());
    EXPECT_TRUE(w.Test().dialogs.messages.isEmpty());
}

} // namespace
} // namespace tolvane
