/*
 * Tests the About window through its children's object names: its texts, its window flags, the
 * pixel geometry that its twip positions give, one window reused across shows, Enter and Esc, and
 * the System Info callback. The fixture builds the window with a callback that counts presses; the
 * last test instead wires a real SysInfo over an empty temporary folder and checks the message it
 * shows.
 */
#include "shell/about_window.h"

#include "platform/sys_info.h"
#include "shell/dialogs.h"
#include "shell/product_info.h"
#include "test_support/test_window.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

class AboutWindowTest : public testing::Test {
protected:
    // Finds a child by object name as type T and records a failure naming the control when none
    // matches.
    template <typename T = QWidget> T* Control(const char* name) {
        T* control = window.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }

    int sysInfoRuns = 0;
    // Declared after sysInfoRuns, so the counter is initialised before the window whose callback
    // increments it.
    AboutWindow window{[this] { ++sysInfoRuns; }};
};

// Counts visible About windows among all top-level widgets, so a second show that made a new
// window would give 2.
int VisibleAboutWindows() {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<AboutWindow*>(widget) != nullptr && widget->isVisible()) {
            ++count;
        }
    }
    return count;
}

TEST_F(AboutWindowTest, ShowsTitleVersionAndNotice) {
    window.ShowAbout();
    EXPECT_EQ(window.windowTitle(), "About Tolvane Corlune Pro");
    EXPECT_EQ(Control<QLabel>("lblTitle")->text(), "Tolvane Corlune Pro");
    EXPECT_EQ(Control<QLabel>("lblVersion")->text(), "Version 1.20");
    EXPECT_EQ(Control<QLabel>("lblDescription")->text(), MakersNotice);
    EXPECT_FALSE(MakersNotice.isEmpty());
    EXPECT_EQ(Control<QPushButton>("cmdOK")->text(), "OK");
    EXPECT_EQ(Control<QPushButton>("cmdSysInfo")->text(), "&System Info...");
    EXPECT_FALSE(Control<QLabel>("picIcon")->pixmap().isNull());
}

TEST_F(AboutWindowTest, IsAModelessWindowWithoutOwner) {
    window.ShowAbout();
    EXPECT_EQ(window.parentWidget(), nullptr);
    EXPECT_TRUE(window.isWindow());
    EXPECT_FALSE(window.isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // None of the minimize or maximize hint bits may be set.
    EXPECT_EQ(window.windowFlags() & Qt::WindowMinMaxButtonsHint, Qt::WindowFlags());
    EXPECT_FALSE(window.testAttribute(Qt::WA_QuitOnClose));
}

TEST_F(AboutWindowTest, PlacesControlsAtTheirDesignPositions) {
    // 4620 by 2760 twips at 15 twips a pixel; equal minimum and maximum sizes mean the window
    // cannot be resized.
    EXPECT_EQ(window.size(), QSize(308, 184));
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_EQ(window.pos(), QPoint(156, 129));
    // Each rectangle is the twip rectangle divided by 15, for example picIcon's 600, 240, 3030,
    // 660 giving 40, 16, 202, 44; Line1 runs from -18 and is 434 wide.
    const struct {
        const char* name;
        QRect geometry;
    } expected[] = {
        {"picIcon", {40, 16, 202, 44}},     {"lblTitle", {8, 80, 155, 16}},
        {"lblVersion", {8, 100, 155, 15}},  {"lblDescription", {8, 123, 163, 14}},
        {"Line1", {-18, 152, 434, 1}},      {"cmdOK", {64, 160, 84, 23}},
        {"cmdSysInfo", {160, 160, 83, 23}},
    };
    for (const auto& control : expected) {
        EXPECT_EQ(Control(control.name)->geometry(), control.geometry) << control.name;
    }
    QWidget* rule = Control("Line1");
    EXPECT_EQ(rule->palette().color(QPalette::Window), QColor(128, 128, 128));
    EXPECT_TRUE(rule->autoFillBackground());
}

TEST_F(AboutWindowTest, ShowingItAgainKeepsOneWindow) {
    window.ShowAbout();
    window.ShowAbout();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(VisibleAboutWindows(), 1);

    // OK hides the window without destroying it, so no visible About window remains.
    Control<QPushButton>("cmdOK")->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(VisibleAboutWindows(), 0);

    window.ShowAbout();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(VisibleAboutWindows(), 1);
    // Showing it again reloads the texts through Load.
    EXPECT_EQ(Control<QLabel>("lblVersion")->text(), "Version 1.20");
}

TEST_F(AboutWindowTest, EnterAndEscCloseIt) {
    // Esc rejects the dialog while Return and Enter press the default button OK; none of the three
    // may start System Info, which is checked after the loop.
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(key);
        window.ShowAbout();
        ASSERT_TRUE(window.isVisible());
        QTest::keyClick(&window, key);
        EXPECT_FALSE(window.isVisible());
    }
    EXPECT_EQ(sysInfoRuns, 0);
}

TEST_F(AboutWindowTest, OkIsTheDefaultButton) {
    EXPECT_TRUE(Control<QPushButton>("cmdOK")->isDefault());
    EXPECT_FALSE(Control<QPushButton>("cmdSysInfo")->isDefault());
}

TEST_F(AboutWindowTest, SystemInfoStartsTheInformationProgramAndStaysOpen) {
    window.ShowAbout();
    Control<QPushButton>("cmdSysInfo")->click();
    EXPECT_EQ(sysInfoRuns, 1);
    EXPECT_TRUE(window.isVisible());
}

TEST(AboutWindowSysInfo, WithNothingToStartTellsTheUser) {
    QTemporaryDir temp;
    ScriptedDialogs dialogs;
    // Declared before the window, so it outlives the callback that captures it by reference.
    const SysInfo sysInfo(KeyStore(temp.filePath("registry.ini")), Launcher(QString(), temp.path()),
                          [&dialogs](const QString& text) { dialogs.ShowMessage(text); });
    // The window's callback calls the real StartSysInfo instead of counting.
    AboutWindow window([&sysInfo] { sysInfo.StartSysInfo(); });
    window.ShowAbout();

    window.findChild<QPushButton*>("cmdSysInfo")->click();

    // The message comes from the callback given to SysInfo, which forwards it to the scripted
    // dialogs.
    EXPECT_EQ(dialogs.messages, QStringList{"System Information Is Unavailable At This Time"});
}

} // namespace
} // namespace tolvane
