// The metronome, the count-in and the swing in the window: View > Metronome as a check item while
// its companion is missing, Tools > Options > Count-In, Tools > Swing..., each heard in what play
// sends to the built-in synthesizer with the due times of its steps.

#include "platform/options_store.h"
#include "shell/number_dialog.h"
#include "shell/rhythm_commands.h"
#include "test_support/note_fixtures.h"
#include "test_support/recording_script.h"
#include "test_support/window_driver.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace tolvane {
namespace {

using testing_notes::PutNote;
using Ms = std::chrono::milliseconds;

constexpr Ms StepAt300{50};

// Notes of track 1 at the steps given, one step each, at 300 beats per minute.
Song SongAt300(std::initializer_list<int> steps) {
    Song song;
    song.Tempo = 300;
    for (const int s : steps) {
        PutNote(song, 0, 67, s, s, 0);
    }
    return song;
}

struct Struck {
    int Channel;
    int Key;
    std::chrono::steady_clock::time_point Due;
};

class RhythmWindowTest : public testing::Test {
protected:
    RhythmWindowTest() { options.configDir = config.path(); }

    static QAction* Metronome(const WindowDriver& w) {
        for (const LauncherItem& item : w.Window().Menu().Launchers) {
            if (item.fileName == QStringLiteral("Tolvane Pulse.exe")) {
                return item.action;
            }
        }
        ADD_FAILURE() << "no Metronome item";
        return nullptr;
    }
    static QAction* Item(const WindowDriver& w, const char* name) {
        auto* item = w.Window().findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(item, nullptr) << name;
        return item;
    }
    static void ShowMenu(QMenu* menu) {
        menu->popup(QPoint(0, 0));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
        menu->close();
    }

    // Plays the song to its end and returns every note-on play sent, with its due time.
    static std::vector<Struck> PlayAndListNoteOns(const WindowDriver& w) {
        w.Test().Synth()->ClearEvents();
        w.Click(QStringLiteral("PlayAndStop_0"));
        EXPECT_TRUE(w.Window().PlayInProgress());
        EXPECT_TRUE(WindowDriver::WaitFor([&] { return !w.Window().PlayInProgress(); }));
        std::vector<Struck> struck;
        for (const RecordingPort::Event& event : w.Test().Synth()->Events()) {
            if (event.Kind == RecordingPort::EventKind::Message &&
                (StatusOf(event.Message) & 0xF0) == 0x90 && Data2Of(event.Message) > 0) {
                EXPECT_TRUE(event.Due.has_value()) << "every message of play is timed";
                struck.push_back({StatusOf(event.Message) & 0x0F, Data1Of(event.Message),
                                  event.Due.value_or(std::chrono::steady_clock::time_point{})});
            }
        }
        return struck;
    }

    QTemporaryDir config;
    TestWindowOptions options;
};

// Every click shares the due time of the song's step it falls on, so it is exactly on the grid.
TEST_F(RhythmWindowTest, TheBuiltInMetronomeClicksOnTheBeatsAndIsRemembered) {
    const Song song = SongAt300({0, 8});
    {
        WindowDriver w(song, options);
        QAction* metronome = Metronome(w);
        ShowMenu(w.Window().Menu().mvw);
        EXPECT_TRUE(metronome->isEnabled());
        EXPECT_TRUE(metronome->isCheckable());
        EXPECT_FALSE(metronome->isChecked());
        EXPECT_TRUE(metronome->toolTip().startsWith(QStringLiteral("Clicks on every beat")))
            << metronome->toolTip().toStdString();
        const std::vector<Struck> plain = PlayAndListNoteOns(w);
        ASSERT_EQ(plain.size(), 2u) << "no clicks while it is off";

        metronome->trigger();
        EXPECT_TRUE(metronome->isChecked());
        const std::vector<Struck> struck = PlayAndListNoteOns(w);
        ASSERT_EQ(struck.size(), 5u);
        const auto start = struck[0].Due;
        const struct {
            int Channel;
            int Key;
            int Step;
        } expected[] = {{0, 60, 0}, {9, 76, 0}, {9, 77, 4}, {0, 60, 8}, {9, 77, 8}};
        for (std::size_t i = 0; i < struck.size(); ++i) {
            EXPECT_EQ(struck[i].Channel, expected[i].Channel) << i;
            EXPECT_EQ(struck[i].Key, expected[i].Key) << i;
            EXPECT_EQ(struck[i].Due - start, expected[i].Step * StepAt300) << i;
        }
    }
    WindowDriver again(song, options);
    ShowMenu(again.Window().Menu().mvw);
    EXPECT_TRUE(Metronome(again)->isChecked()) << "remembered";
    EXPECT_EQ(PlayAndListNoteOns(again).size(), 5u);
}

// A companion that is found keeps the item as it always was: it starts the program, and the
// built-in metronome stays silent whatever was chosen before.
TEST_F(RhythmWindowTest, AFoundCompanionKeepsTheItemsLookAndPlayHasNoClicks) {
    ASSERT_TRUE(OptionsStore::InFolder(config.path()).SetFlag(RhythmCommands::MetronomeKey, true));
    QTemporaryDir app;
    options.appDir = app.path();
    const RecordingScript companion(app.filePath(QStringLiteral("Tolvane Pulse")),
                                    app.filePath(QStringLiteral("pulse.log")));
    WindowDriver w(SongAt300({0, 8}), options);
    QAction* metronome = Metronome(w);
    ShowMenu(w.Window().Menu().mvw);
    EXPECT_FALSE(metronome->isCheckable());
    EXPECT_EQ(metronome->toolTip(), QStringLiteral("Metronome")) << "no tooltip of its own";
    metronome->trigger();
    EXPECT_EQ(companion.WaitForRuns(1).size(), 1);
    EXPECT_FALSE(metronome->isChecked());
    EXPECT_EQ(PlayAndListNoteOns(w).size(), 2u);
}

// The count-in is a bar of clicks before the song, whose first step comes one step after its last.
TEST_F(RhythmWindowTest, CountInPlaysABarOfClicksBeforeTheSongAndIsRemembered) {
    const Song song = SongAt300({0, 2});
    {
        WindowDriver w(song, options);
        QAction* countIn = Item(w, "mCountIn");
        EXPECT_TRUE(w.Window().Menu().mOptions->actions().contains(countIn));
        EXPECT_EQ(countIn->text(), QStringLiteral("&Count-In"));
        EXPECT_FALSE(countIn->isChecked());
        countIn->trigger();
        EXPECT_TRUE(countIn->isChecked());
    }
    WindowDriver w(song, options);
    EXPECT_TRUE(Item(w, "mCountIn")->isChecked()) << "remembered";
    const std::vector<Struck> struck = PlayAndListNoteOns(w);
    ASSERT_EQ(struck.size(), 6u);
    const int keys[] = {76, 77, 77, 77, 60, 60};
    const int steps[] = {0, 4, 8, 12, 16, 18};
    for (std::size_t i = 0; i < struck.size(); ++i) {
        EXPECT_EQ(struck[i].Key, keys[i]) << i;
        EXPECT_EQ(struck[i].Due - struck[0].Due, steps[i] * StepAt300) << i;
    }
}

class SwingWindowTest : public RhythmWindowTest {
protected:
    static NumberDialog* Box(const WindowDriver& w) {
        return w.Window().findChild<NumberDialog*>(QStringLiteral("SwingDialog"));
    }
    static bool BoxShown(const WindowDriver& w) { return Box(w) != nullptr && Box(w)->isVisible(); }
    static QLineEdit* Field(const WindowDriver& w) {
        return Box(w)->findChild<QLineEdit*>(QStringLiteral("SwingField"));
    }
    // Opens Tools > Swing... and types `text` in place of the swing shown, ending with `key`.
    static void SetSwing(const WindowDriver& w, const QString& text, Qt::Key key) {
        Item(w, "mSwing")->trigger();
        ASSERT_TRUE(BoxShown(w));
        ASSERT_EQ(Field(w)->selectedText(), Field(w)->text());
        QTest::keyClicks(Field(w), text);
        QTest::keyClick(Field(w), key);
    }
};

TEST_F(SwingWindowTest, TheBoxSetsTheSwingAsOneStepAndPlayMakesTheOddStepsLate) {
    WindowDriver w(SongAt300({0, 1, 2, 3}), options);
    QAction* swing = Item(w, "mSwing");
    const QList<QAction*> tools = w.Window().Menu().mnutools->actions();
    EXPECT_EQ(tools.indexOf(swing), tools.indexOf(w.Window().Menu().mSetTempo) + 1);
    EXPECT_EQ(swing->text(), QStringLiteral("&Swing..."));

    SetSwing(w, QStringLiteral("80"), Qt::Key_Return);
    EXPECT_TRUE(BoxShown(w)) << "80 is refused";
    EXPECT_TRUE(Box(w)->findChild<QLabel*>()->text().contains(QStringLiteral("50 to 75")));
    QTest::keyClick(Field(w), Qt::Key_Escape);
    EXPECT_FALSE(BoxShown(w));
    EXPECT_EQ(w.CurrentSong().Swing, 50);
    EXPECT_FALSE(w.Window().Menu().mUndo->isEnabled());

    SetSwing(w, QStringLiteral("66"), Qt::Key_Return);
    EXPECT_FALSE(BoxShown(w));
    EXPECT_EQ(w.CurrentSong().Swing, 66);
    EXPECT_EQ(w.Window().Menu().mUndo->text(), QStringLiteral("&Undo Swing"));
    // 66 % of a pair of 50 ms steps: the odd steps 16 ms late.
    const std::vector<Struck> struck = PlayAndListNoteOns(w);
    ASSERT_EQ(struck.size(), 4u);
    const Ms dues[] = {Ms(0), Ms(66), Ms(100), Ms(166)};
    for (std::size_t i = 0; i < struck.size(); ++i) {
        EXPECT_EQ(struck[i].Due - struck[0].Due, dues[i]) << "step " << i;
    }

    w.Window().Menu().mUndo->trigger();
    EXPECT_EQ(w.CurrentSong().Swing, 50) << "one step of the history";
    const std::vector<Struck> straight = PlayAndListNoteOns(w);
    ASSERT_EQ(straight.size(), 4u);
    EXPECT_EQ(straight[1].Due - straight[0].Due, StepAt300);
}

} // namespace
} // namespace tolvane
