/*
 * Tests the launcher wiring against a real MainMenu. Each test gets a temporary folder holding a
 * program folder and a bin folder, and the fixture connects every launcher item with no built-ins.
 * Companions are installed as recording scripts in bin, under their file name without ".exe", and
 * runs are checked through what each script records. Item opens and closes the item's menu before
 * returning its action, so the aboutToShow recheck has run and the item reflects what is installed
 * at that moment.
 */
#include "shell/launcher_menu.h"

#include "test_support/recording_script.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace tolvane {
namespace {

class LauncherMenuTest : public testing::Test {
protected:
    LauncherMenuTest() {
        QDir(temp.path()).mkpath("program");
        QDir(temp.path()).mkpath("bin");
        // Both folders start empty, so every item begins disabled, as the missing-companions test
        // expects.
        ConnectLaunchers(menu.Launchers, Launcher(temp.filePath("program"), temp.filePath("bin")));
    }

    // The item as its menu shows it once opened: what is installed by then is found.
    QAction* Item(const QString& fileName) const {
        for (const LauncherItem& item : menu.Launchers) {
            if (item.fileName == fileName) {
                // Opening the menu fires aboutToShow, which rechecks every item of that menu, not
                // only this one.
                OpenAndClose(item.menu);
                return item.action;
            }
        }
        // An unknown name is reported as a test failure that carries the name.
        ADD_FAILURE() << fileName.toStdString();
        return nullptr;
    }

    static void OpenAndClose(QMenu* menu) {
        menu->popup(QPoint(0, 0));
        menu->close();
    }

    // A companion installed on the search path under its name without ".exe".
    RecordingScript Install(const QString& fileName) const {
        QString name = fileName;
        // Drops the last four characters, the ".exe". For example, "Tolvane Pulse.exe" becomes a
        // script at bin/Tolvane Pulse, logging to Tolvane Pulse.log in the temp root.
        name.chop(4);
        return RecordingScript(temp.filePath("bin/" + name), temp.filePath(name + ".log"));
    }

    // Counts the visible top-level widgets, so a test can compare the count before and after
    // triggering items.
    static int VisibleWindows() {
        int count = 0;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            count += widget->isVisible() ? 1 : 0;
        }
        return count;
    }

    // Members are built in declaration order and menu takes &bar, so bar must be declared before
    // menu; temp exists before the constructor body uses it.
    QTemporaryDir temp;
    QMenuBar bar;
    MainMenu menu{&bar};
};

TEST_F(LauncherMenuTest, EachChoiceStartsTheCompanionOnceWithNoArguments) {
    const RecordingScript metronome = Install("Tolvane Pulse.exe");
    Item("Tolvane Pulse.exe")->trigger();
    Item("Tolvane Pulse.exe")->trigger();
    // Two choices give two runs; the test name reads each "0" as a run with no arguments.
    EXPECT_EQ(metronome.WaitForRuns(2), QStringList({"0", "0"}));
}

TEST_F(LauncherMenuTest, EveryItemStartsItsOwnCompanion) {
    // 1 item under Export, 1 under Effects, 13 synths, the keyboard, and 4 in View and Window make
    // 20.
    ASSERT_EQ(menu.Launchers.size(), 20u);
    std::vector<std::unique_ptr<RecordingScript>> companions;
    for (const LauncherItem& item : menu.Launchers) {
        // Every companion is installed before any item is triggered, so each menu finds its
        // program when Item opens it.
        companions.push_back(std::make_unique<RecordingScript>(Install(item.fileName)));
    }
    for (const LauncherItem& item : menu.Launchers) {
        Item(item.fileName)->trigger();
    }
    // Companions were installed in Launchers order, so index i pairs the script with Launchers[i].
    for (std::size_t i = 0; i < companions.size(); ++i) {
        EXPECT_EQ(companions[i]->WaitForRuns(1), QStringList({"0"}))
            << menu.Launchers[i].fileName.toStdString();
    }
}

TEST_F(LauncherMenuTest, TheKeyboardShortcutItemStartsTheKeyboardCompanion) {
    const RecordingScript keyboard = Install("Tolvane Lumen.exe");
    QAction* item = Item("Tolvane Lumen.exe");
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_K));
    item->trigger();
    EXPECT_EQ(keyboard.WaitForRuns(1), QStringList({"0"}));
}

// A user sees which companions are missing instead of choosing items that do nothing.
TEST_F(LauncherMenuTest, MissingCompanionsAreDisabledWithATooltipNamingTheProgram) {
    for (const LauncherItem& item : menu.Launchers) {
        SCOPED_TRACE(item.fileName.toStdString());
        QString name = item.fileName;
        name.chop(4);
        // Item opens the menu first; with bin empty, each item is rechecked and found missing.
        EXPECT_FALSE(Item(item.fileName)->isEnabled());
        // For "Tolvane Pulse.exe" this expects: Not installed: no "Tolvane Pulse.exe" or "Tolvane
        // Pulse" in the program's folder or on PATH.
        EXPECT_EQ(item.action->toolTip(),
                  QStringLiteral("Not installed: no \"%1\" or \"%2\" in the program's folder or "
                                 "on PATH")
                      .arg(item.fileName, name));
        EXPECT_TRUE(item.menu->toolTipsVisible());
    }
}

// Availability is checked at start and each time a menu opens: a companion installed or removed
// while the window is open is seen the next time its menu opens.
TEST_F(LauncherMenuTest, ACompanionInstalledLaterIsAvailableOnceItsMenuOpens) {
    // The Window menu is built last of the launcher menus, so its Score item is the last launcher.
    const LauncherItem& score = menu.Launchers.back();
    ASSERT_EQ(score.fileName, QStringLiteral("Tolvane Quill.exe"));
    ASSERT_FALSE(score.action->isEnabled());
    const RecordingScript companion = Install(score.fileName);
    // Installing alone changes nothing; the item is only rechecked when its menu is about to show.
    EXPECT_FALSE(score.action->isEnabled()) << "not before the menu opens";
    OpenAndClose(score.menu);
    EXPECT_TRUE(score.action->isEnabled());
    EXPECT_FALSE(score.action->toolTip().startsWith(QStringLiteral("Not installed")));
    score.action->trigger();
    EXPECT_EQ(companion.WaitForRuns(1), QStringList({"0"}));

    // Removing the script and opening the menu again shows that the recheck also disables the
    // item.
    ASSERT_TRUE(QFile::remove(companion.Path()));
    OpenAndClose(score.menu);
    EXPECT_FALSE(score.action->isEnabled());
}

// View > Audio Mixer has a built-in stand-in: it opens while the companion is missing, and the
// companion is launched instead once it is found.
TEST_F(LauncherMenuTest, AnItemWithABuiltInStandInOpensItOnlyWhileItsCompanionIsMissing) {
    // A separate bar and menu are used, because the fixture's actions are already connected
    // without built-ins; connecting them again would add a second handler to each.
    QMenuBar otherBar;
    MainMenu other(&otherBar);
    int opened = 0;
    ConnectLaunchers(other.Launchers, Launcher(temp.filePath("program"), temp.filePath("bin")),
                     {{QStringLiteral("Tolvane Mixdesk.exe"), [&opened] { ++opened; }}});
    const auto find = [&other](const char* fileName) {
        // Dereferences the result directly, so the name must be one of the launchers.
        return *std::find_if(
            other.Launchers.begin(), other.Launchers.end(),
            [fileName](const LauncherItem& item) { return item.fileName == fileName; });
    };
    const LauncherItem mixer = find("Tolvane Mixdesk.exe");
    OpenAndClose(mixer.menu);
    EXPECT_TRUE(mixer.action->isEnabled());
    EXPECT_EQ(mixer.action->toolTip(),
              QStringLiteral("Opens the built-in window: no \"Tolvane Mixdesk.exe\" or \"Tolvane "
                             "Mixdesk\" in the program's folder or on PATH"));
    mixer.action->trigger();
    EXPECT_EQ(opened, 1);
    // Only the mixer has an entry in this map, so Pulse stays disabled.
    EXPECT_FALSE(find("Tolvane Pulse.exe").action->isEnabled()) << "the others have none";

    const RecordingScript companion = Install(mixer.fileName);
    OpenAndClose(mixer.menu);
    EXPECT_FALSE(mixer.action->toolTip().startsWith(QStringLiteral("Opens")));
    mixer.action->trigger();
    EXPECT_EQ(companion.WaitForRuns(1), QStringList({"0"}));
    // Still 1: once the companion launches, the built-in is not run.
    EXPECT_EQ(opened, 1);
}

TEST_F(LauncherMenuTest, MissingCompanionsShowNothing) {
    const int windowsBefore = VisibleWindows();
    for (const LauncherItem& item : menu.Launchers) {
        // The fixture connects no built-ins, so a failed launch has nothing to fall back to.
        item.action->trigger();
    }
    // Lets any window shown through the event loop appear before counting.
    QApplication::processEvents();
    EXPECT_EQ(VisibleWindows(), windowsBefore);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
} // namespace tolvane
