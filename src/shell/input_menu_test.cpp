/*
 * Tests for the MIDI Device > Input submenu, driven through a WindowDriver whose fake input offers
 * two ports. The helpers find the InputMenu among the device menu's children and emit aboutToShow
 * before reading or triggering items, because the port list is only filled in when the submenu
 * opens. Captions are read back with doubled ampersands undone. The tests cover the listing,
 * delivery of messages sent from another thread to the window's thread, the MaxWaiting bound,
 * remembering the choice in a config folder across two windows, and the report shown when a port
 * fails to open.
 */
#include "platform/options_store.h"
#include "shell/input_menu.h"
#include "test_support/window_driver.h"

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace tolvane {
namespace {

InputMenu& Inputs(const WindowDriver& w) {
    auto* menu = w.Window().Menu().midi_devices->findChild<InputMenu*>();
    EXPECT_NE(menu, nullptr);
    return *menu;
}

// The submenu as it shows when opened: each caption, "*" before the checked one.
QStringList Shown(const WindowDriver& w) {
    QMenu* menu = Inputs(w).Menu();
    // Fill(ListPorts()) is connected to this signal; without emitting it, the submenu would hold
    // only "None".
    emit menu->aboutToShow();
    QStringList captions;
    for (QAction* item : menu->actions()) {
        // Fill doubles every ampersand so it is not taken as an access key; undoing that lets
        // "Fake Pads & Knobs" be compared as shown.
        const QString caption = item->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
        captions << (item->isChecked() ? QStringLiteral("*") + caption : caption);
    }
    return captions;
}

void Trigger(const WindowDriver& w, const QString& caption) {
    QMenu* menu = Inputs(w).Menu();
    emit menu->aboutToShow();
    for (QAction* item : menu->actions()) {
        if (item->text().replace(QStringLiteral("&&"), QStringLiteral("&")) == caption) {
            item->trigger();
            return;
        }
    }
    // Reported as a failure rather than asserted, so the calling test goes on.
    ADD_FAILURE() << "no input item " << caption.toStdString();
}

TestWindowOptions InConfigFolder(const QTemporaryDir& folder) {
    TestWindowOptions options;
    options.configDir = folder.path();
    return options;
}

TEST(InputMenuTest, ListsNoneFirstThenThePortsUnderTheDevicesWithNoneChosen) {
    WindowDriver w;
    EXPECT_EQ(Shown(w), (QStringList{"*None", "Fake Keyboard", "Fake Pads & Knobs"}));
    QMenu* devices = w.Window().Menu().midi_devices;
    EXPECT_EQ(devices->actions().back()->menu(), Inputs(w).Menu());
    EXPECT_EQ(devices->actions().back()->text(), QStringLiteral("&Input"));
    EXPECT_FALSE(w.Test().input.IsOpen());
}

TEST(InputMenuTest, TheChosenPortsMessagesReachTheReceiverOnTheWindowsThreadInOrder) {
    WindowDriver w;
    std::vector<ShortMessage> received;
    std::vector<bool> onWindowThread;
    Inputs(w).SetMessageReceiver([&](ShortMessage message) {
        received.push_back(message);
        onWindowThread.push_back(QThread::currentThread() == w.Window().thread());
    });
    Trigger(w, QStringLiteral("Fake Pads & Knobs"));
    // 1 is the position of "Fake Pads & Knobs" in PortNames, the index Open finds with std::find.
    EXPECT_EQ(w.Test().input.OpenPort(), 1);
    EXPECT_EQ(Shown(w), (QStringList{"None", "Fake Keyboard", "*Fake Pads & Knobs"}));

    const std::vector<ShortMessage> sent = {NoteOnMessage(0, 60, 100), NoteOnMessage(0, 64, 90),
                                            NoteOffMessage(0, 60), ControlChangeMessage(0, 1, 5)};
    // A real port's callback runs on a thread of its own; Open's callback queues each message with
    // Qt::QueuedConnection, so they reach the receiver on the window's thread, in order.
    std::thread port([&] {
        for (const ShortMessage message : sent) {
            w.Test().input.Receive(message);
        }
    });
    port.join();
    // qWaitFor spins the event loop, which runs the queued HandOver calls.
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == sent.size(); }, 5000));
    EXPECT_EQ(received, sent);
    EXPECT_EQ(onWindowThread, std::vector<bool>(sent.size(), true));

    Trigger(w, QStringLiteral("None"));
    EXPECT_FALSE(w.Test().input.IsOpen());
    EXPECT_FALSE(w.Test().input.Receive(NoteOnMessage(0, 61, 1)));
    EXPECT_TRUE(w.Test().dialogs.messages.isEmpty());
}

// A port that floods the window while it is busy costs bounded memory: the excess is dropped.
TEST(InputMenuTest, AFloodWaitsInBoundedMemory) {
    WindowDriver w;
    int received = 0;
    Inputs(w).SetMessageReceiver([&](ShortMessage) { ++received; });
    Trigger(w, QStringLiteral("Fake Keyboard"));
    std::thread port([&] {
        // 3 × 4096 = 12288 messages arrive while the window's thread is blocked in join. Once 4096
        // are waiting, each further one is dropped, so only 4096 are handed over.
        for (int i = 0; i < 3 * InputMenu::MaxWaiting; ++i) {
            w.Test().input.Receive(NoteOnMessage(0, i % 128, 1));
        }
    });
    port.join(); // the window's thread took nothing meanwhile
    QCoreApplication::processEvents();
    EXPECT_EQ(received, InputMenu::MaxWaiting);
    // Each HandOver lowered the waiting count, so a new message is queued again.
    w.Test().input.Receive(NoteOnMessage(0, 1, 1));
    QCoreApplication::processEvents();
    EXPECT_EQ(received, InputMenu::MaxWaiting + 1) << "taken messages make room again";
}

TEST(InputMenuTest, TheChoiceIsRememberedByNameAndOpenedAtTheNextStart) {
    QTemporaryDir config;
    {
        WindowDriver w(InConfigFolder(config));
        Trigger(w, QStringLiteral("Fake Keyboard"));
    }
    EXPECT_EQ(OptionsStore::InFolder(config.path()).Value(InputMenu::OptionKey),
              QStringLiteral("Fake Keyboard"));
    WindowDriver again(InConfigFolder(config));
    // At start-up OpenRemembered opens port 0, the remembered "Fake Keyboard".
    EXPECT_EQ(again.Test().input.OpenPort(), 0);
    EXPECT_EQ(Shown(again), (QStringList{"None", "*Fake Keyboard", "Fake Pads & Knobs"}));
}

TEST(InputMenuTest, ARememberedPortThatIsGoneLeavesNoneChosenWithoutAWord) {
    QTemporaryDir config;
    // OpenRemembered calls Choose with tellFailure false, so the port that is not found shows no
    // message.
    ASSERT_TRUE(OptionsStore::InFolder(config.path())
                    .SetValue(InputMenu::OptionKey, QStringLiteral("Keyboard Unplugged")));
    WindowDriver w(InConfigFolder(config));
    EXPECT_FALSE(w.Test().input.IsOpen());
    EXPECT_EQ(Shown(w), (QStringList{"*None", "Fake Keyboard", "Fake Pads & Knobs"}));
    EXPECT_TRUE(w.Test().dialogs.messages.isEmpty());
}

TEST(InputMenuTest, APortThatDoesNotOpenIsReportedWithItsReasonAndLeavesNone) {
    WindowDriver w;
    // The failing port's LastError, "the port is busy", becomes the message's details.
    w.Test().input.SetFailing(0);
    Trigger(w, QStringLiteral("Fake Keyboard"));
    ASSERT_EQ(w.Test().dialogs.messages.size(), 1);
    EXPECT_EQ(w.Test().dialogs.messages[0],
              QStringLiteral("Couldn't open the MIDI input Fake Keyboard"));
    EXPECT_EQ(w.Test().dialogs.messageDetails[0], QStringLiteral("the port is busy"));
    // Choose clears the choice before opening and sets it only on success, so "None" stays
    // checked.
    EXPECT_EQ(Shown(w), (QStringList{"*None", "Fake Keyboard", "Fake Pads & Knobs"}));
    EXPECT_FALSE(w.Test().input.IsOpen());
}

} // namespace
} // namespace tolvane
