/*
 * Tests the main window through its named widgets and menus: the full menu tree with shortcuts and
 * states, each control's geometry, tooltip and caption, the start-up selections, the focus handed
 * back to the board after clicks, and Exit ending the event loop. Each fixture test builds a
 * TestWindow and shows its Form1; Control looks up widgets by object name.
 */
#include "shell/form1.h"

#include "board/board_widget.h"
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

#include <gtest/gtest.h>

namespace tolvane {
namespace {

// test is declared before window, so the TestWindow exists before window is bound to its Form1.
class Form1Test : public testing::Test {
protected:
    Form1Test() : window(*test.window) { window.show(); }

    // A missing control is recorded as a failure but still returned as null, so callers that use
    // it must check first, as the geometry test does.
    template <typename T = QWidget> T* Control(const char* name) {
        T* control = window.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }

    TestWindow test;
    Form1& window;
};

// Every menu item, walked in order: "Menu/Item<TAB>shortcut", a separator as "Menu/-".
void ListMenu(const QString& path, QMenu* menu, QStringList& out) {
    // Walks the actions depth-first, so the list follows the order of the menus on screen.
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            out << path + QStringLiteral("/-");
            continue;
        }
        const QString item = path + QLatin1Char('/') + action->text();
        // A submenu gets " >" and no state marks, so a disabled submenu is listed just like an
        // enabled one.
        if (action->menu() != nullptr) {
            out << item + QStringLiteral(" >");
            ListMenu(item, action->menu(), out);
            continue;
        }
        QString line = item;
        // The shortcut comes before the state marks: "&Edit/&Undo\tCtrl+Z (disabled)".
        if (!action->shortcut().isEmpty()) {
            line += QLatin1Char('\t') + action->shortcut().toString();
        }
        if (!action->isEnabled()) {
            line += QStringLiteral(" (disabled)");
        }
        if (action->isCheckable()) {
            line += action->isChecked() ? QStringLiteral(" [x]") : QStringLiteral(" [ ]");
        }
        out << line;
    }
}

// Each top-level menu is listed as "Title >" followed by its items.
TEST_F(Form1Test, MenusHoldEveryItemWithItsCaptionAndShortcut) {
    QStringList items;
    for (QAction* top : window.menuBar()->actions()) {
        items << top->text() + QStringLiteral(" >");
        ListMenu(top->text(), top->menu(), items);
    }
    // No companion program is installed here: their items are disabled, but for the Audio Mixer,
    // which opens the built-in one, and the Metronome, which is the built-in one.
    const QStringList expected = {
        "&File >",
        "&File/&New\tCtrl+N",
        "&File/&Open\tCtrl+O",
        "&File/&Import MIDI File...\tCtrl+I",
        "&File/Recent Projects >", // disabled while it lists nothing
        "&File/Recent Projects/-",
        "&File/Recent Projects/Clear List",
        "&File/-",
        "&File/&Save\tCtrl+S",
        "&File/Save as...",
        "&File/Recover Unsaved Song (disabled)",
        "&File/-",
        "&File/&Export >",
        "&File/&Export/&Write CD (disabled)",
        "&File/&Export/-",
        "&File/&Export/&MIDI File...\tCtrl+E",
        "&File/&Export/&Audio File...\tCtrl+Shift+E",
        "&File/-",
        "&File/E&xit\tF4",
        "&Edit >",
        "&Edit/&Undo\tCtrl+Z (disabled)",
        "&Edit/&Redo\tCtrl+Y (disabled)",
        "&Edit/-",
        "&Edit/Set &Velocity...\tCtrl+Shift+V",
        "&Edit/Edit Track &Only\tCtrl+Shift+T [ ]",
        "&MIDI Device >",
        "&MIDI Device/MIDI Mapper [x]",
        "&MIDI Device/-",
        "&MIDI Device/&Input >",
        "&MIDI Device/&Input/None [x]",
        "&Tools >",
        "&Tools/&Options >",
        "&Tools/&Options/&Use Alpha Blending [ ]",
        "&Tools/&Options/&Edit While Playing [ ]",
        "&Tools/&Options/&Count-In [ ]",
        "&Tools/Loop Play\tCtrl+L [ ]",
        "&Tools/&Record\tCtrl+R [ ]",
        "&Tools/Set &Tempo...\tCtrl+T",
        "&Tools/&Swing...",
        "Extra >",
        "Extra/Reverse Notes",
        "Extra/Flip Notes",
        "Extra/-",
        "Extra/&Effects >",
        "Extra/&Effects/&Tolvane Effects Rack (disabled)",
        "Extra/-",
        "Extra/&Synths >",
        "Extra/&Synths/&Tolvane Aurel (disabled)",
        "Extra/&Synths/&Tolvane Brio (disabled)",
        "Extra/&Synths/&Tolvane Cirro (disabled)",
        "Extra/&Synths/-",
        "Extra/&Synths/&Tolvane Ringwarp (disabled)",
        "Extra/&Synths/-",
        "Extra/&Synths/&Tolvane Keyhall (disabled)",
        "Extra/&Synths/&Tolvane Dorado (disabled)",
        "Extra/&Synths/-",
        "Extra/&Synths/&Tolvane Elmwood (disabled)",
        "Extra/&Synths/Tolvane &Fenix (disabled)",
        "Extra/&Synths/-",
        "Extra/&Synths/&Tolvane Gyre (disabled)",
        "Extra/&Synths/-",
        "Extra/&Synths/&Tolvane Halo (disabled)",
        "Extra/&Synths/-",
        "Extra/&Synths/&Tolvane Istra (disabled)",
        "Extra/&Synths/&Tolvane Jovan (disabled)",
        "Extra/&Synths/-",
        "Extra/&Synths/&Tolvane Kestrel (disabled)",
        "Extra/-",
        "Extra/&On-Screen Keyboard\tCtrl+K", // the built-in keyboard
        "&View >",
        "&View/&Audio Mixer", // the built-in mixer
        "&View/-",
        "&View/&Audio >",
        "&View/&Audio/&Spectrum Analyzer (disabled)",
        "&View/-",
        "&View/&Metronome [ ]", // the built-in metronome
        "&View/-",
        "&View/Zoom &In\tCtrl+=",
        "&View/Zoom &Out\tCtrl+-",
        "&View/Act&ual Size\tCtrl+0",
        "&View/&Whole Song\tCtrl+Shift+F",
        "&Window >",
        "&Window/&Score... (disabled)",
        "&Help >",
        "&Help/&About Tolvane Corlune Pro...",
    };
    // The whole list is compared at once, so order, captions, shortcuts, enabled state and check
    // marks must all match.
    EXPECT_EQ(items, expected);
}

TEST_F(Form1Test, ControlsStandAtTheirDesignPlaces) {
    // Geometry is in the parent's coordinates; the caption is checked only on tool buttons and
    // labels.
    struct Case {
        const char* name;
        QRect geometry; // in its parent
        const char* tooltip;
        const char* caption;
    };
    const Case cases[] = {
        {"FunctionsFrame", {8, 16, 201, 25}, "", ""},
        {"FunctionBut_0", {0, 0, 25, 25}, "Draw Mode", ""},
        {"FunctionBut_1", {24, 0, 25, 25}, "Start/Insertion Position", ""},
        {"FunctionBut_2", {48, 0, 25, 25}, "Select Area", ""},
        {"CopyBut", {72, 0, 25, 25}, "Copy Selection", ""},
        {"CutBut", {96, 0, 25, 25}, "Cut Selection", ""},
        {"PasteBut", {120, 0, 25, 25}, "Paste (Overwrite)", ""},
        {"PasteIntoBut", {144, 0, 25, 25}, "Paste (Insert)", ""},
        {"InsertColumnBut", {168, 0, 25, 25}, "Insert Space", ""},
        {"HScroll2", {208, 16, 193, 17}, "120 beats per minute", ""},
        {"TempoLabel", {208, 32, 193, 17}, "", "120"},
        {"Combo1",
         {208, 72, 193, 21},
         "The edit track's instrument; with a selection, also that of the edit track's notes in it",
         ""},
        {"EditTrackFrame", {408, 16, 193, 33}, "", ""},
        {"TrackSel_0", {0, 0, 25, 25}, "Edit track 1", "1"},
        {"TrackSel_7", {168, 0, 25, 25}, "Edit track 8", "8"},
        {"MuteTrackFrame", {408, 72, 193, 33}, "", ""},
        {"TrackHide_0", {0, 0, 25, 25}, "Hide track 1 from drawing, play and export", "1"},
        {"TrackHide_7", {168, 0, 25, 25}, "Hide track 8 from drawing, play and export", "8"},
        {"TransposeFrame", {608, 16, 81, 25}, "", ""},
        {"TransposeBut_0", {16, 0, 25, 25}, "Move All Notes Down One", ""},
        {"TransposeBut_1", {40, 0, 25, 25}, "Move All Notes Up One", ""},
        {"RewindBut", {56, 64, 25, 25}, "Return to Start", ""},
        {"PlayAndStop_0", {88, 64, 25, 25}, "Play (Space)", ""},
        {"PlayAndStop_1", {120, 64, 25, 25}, "Stop (Space)", ""},
        {"InstLabel", {0, 96, 201, 17}, "", ""},
        {"Shape3", {8, 120, 33, 17}, "", ""},
        {"TopBarOverlay", {40, 120, 640, 17}, "Click to set the play position", ""},
    };
    // The ASSERT ends the test at the first missing control, before it could be used.
    for (const Case& c : cases) {
        QWidget* control = Control(c.name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->geometry(), c.geometry) << c.name;
        EXPECT_EQ(control->toolTip(), QString::fromLatin1(c.tooltip)) << c.name;
        if (auto* button = qobject_cast<QToolButton*>(control)) {
            EXPECT_EQ(button->text(), QString::fromLatin1(c.caption)) << c.name;
        } else if (auto* label = qobject_cast<QLabel*>(control)) {
            EXPECT_EQ(label->text(), QString::fromLatin1(c.caption)) << c.name;
        }
    }
    // With no song path and no changes, the title is the bare program name.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tolvane Corlune Pro"));
}

TEST_F(Form1Test, StartsWithDrawToolTrackOneAndStopSelected) {
    EXPECT_TRUE(Control<QToolButton>("FunctionBut_0")->isChecked());
    EXPECT_TRUE(Control<QToolButton>("TrackSel_0")->isChecked());
    EXPECT_TRUE(Control<QToolButton>("PlayAndStop_1")->isChecked());
    EXPECT_FALSE(Control<QToolButton>("TrackHide_0")->isEnabled());
    EXPECT_TRUE(Control<QToolButton>("TrackHide_1")->isEnabled());
    // 120 matches HScroll2's tooltip of "120 beats per minute".
    EXPECT_EQ(Control<QScrollBar>("HScroll2")->value(), 120);
}

TEST_F(Form1Test, ButtonClicksHandTheFocusBackToTheBoardWhichIgnoresKeys) {
    // The window must be active, or hasFocus stays false whatever has the focus.
    QApplication::setActiveWindow(&window);
    const char* buttons[] = {"TrackSel_3", "FunctionBut_2", "PlayAndStop_1", "TrackHide_2"};
    for (const char* name : buttons) {
        auto* button = Control<QToolButton>(name);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(window.Board()->hasFocus()) << name;

        // Arrow keys sent to the board must not move the checked button of any group.
        QTest::keyClick(window.Board(), Qt::Key_Right);
        QTest::keyClick(window.Board(), Qt::Key_Left);
        QTest::keyClick(window.Board(), Qt::Key_Down);
        EXPECT_TRUE(button->isChecked()) << name << ": arrow keys changed the button group";
        EXPECT_TRUE(window.Board()->hasFocus()) << name;
    }
}

// F4 is Exit's shortcut; the test passes if exec returns 0 before the watchdog fires.
TEST(Form1ExitTest, ExitEndsTheEventLoop) {
    TestWindow test;
    Form1& window = *test.window;
    window.show();
    QApplication::setActiveWindow(&window);
    // Posted with a zero timeout, so the key press is sent only once exec below has started the
    // event loop.
    QTimer::singleShot(0, &window, [&window] { QTest::keyClick(&window, Qt::Key_F4); });
    QTimer watchdog;
    bool timedOut = false;
    // After 20 seconds the loop is ended with code 1, so a hang fails the test instead of stalling
    // it.
    watchdog.callOnTimeout([&timedOut] {
        timedOut = true;
        QApplication::exit(1);
    });
    watchdog.start(20000);
    // QApplication::quit ends exec with code 0.
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(timedOut);
}

} // namespace
} // namespace tolvane
