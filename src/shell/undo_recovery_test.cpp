/*
 * Exercises the main window's undo history and its recovery of unsaved songs through real mouse,
 * key and menu input. UndoTest opens a TestWindow and offers helpers that draw notes, select steps
 * and trigger Undo and Redo. Every change kind in UndoCases is made, undone and redone, with the
 * song's project text compared before and after. The recovery tests point windows at a data folder
 * and check that copies of unsaved songs are written, removed once saved or undone, and left
 * behind by a close or a kill. They also check that such copies are offered or reported at the
 * next start, and the death test passes its folder to its child through an environment variable.
 */
#include "board/board_widget.h"
#include "files/project_file.h"
#include "shell/song_recovery.h"
#include "test_support/test_window.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace tolvane {
namespace {

// The centre of a board cell, in the board widget's pixels.
QPoint Cell(int col, int row) {
    // Each cell is 16 pixels square, so cell (2, 3) has its centre at (40, 56).
    return {16 * col + 8, 16 * row + 8};
}

class UndoTest : public testing::Test {
public:
    // Shows the window and makes it active so mouse and key events reach it as they would for a
    // user.
    UndoTest() : window(*test.window) {
        window.show();
        QApplication::setActiveWindow(&window);
    }

    // Looks up a child by object name, returning null when no child of that type has the name.
    template <typename T = QWidget> T* Control(const char* name) {
        return window.findChild<T*>(QString::fromLatin1(name));
    }

    // Project text is how these tests compare songs: two songs count as equal when they format the
    // same.
    std::string Project() const { return FormatProject(window.CurrentSong()); }

    // Draws a note on the edit track in view row `row` from column `first` to `last`.
    void DrawNote(int row, int first, int last) {
        // Press, move, release: the drag from first to last makes one note.
        QTest::mousePress(window.Board(), Qt::LeftButton, {}, Cell(first, row));
        QTest::mouseMove(window.Board(), Cell(last, row));
        QTest::mouseRelease(window.Board(), Qt::LeftButton, {}, Cell(last, row));
    }

    void SelectSteps(int first, int last) {
        // Function button 2 is the select tool; the drag along view row 3 then marks steps first
        // to last.
        Control<QToolButton>("FunctionBut_2")->click();
        QTest::mousePress(window.Board(), Qt::LeftButton, {}, Cell(first, 3));
        QTest::mouseMove(window.Board(), Cell(last, 3));
        QTest::mouseRelease(window.Board(), Qt::LeftButton, {}, Cell(last, 3));
    }

    // Undo and Redo go through the menu actions, so a disabled action does nothing.
    void Undo() { window.Menu().mUndo->trigger(); }
    void Redo() { window.Menu().mRedo->trigger(); }

    TestWindow test;
    Form1& window;
};

struct UndoCase {
    // The Undo item's text must be "&Undo " followed by this label.
    const char* label; // as the Undo item names it
    std::function<void(UndoTest&)> change;
};

// A change of every kind, each made the way a user makes it.
std::vector<UndoCase> UndoCases() {
    return {
        {"Draw Note", [](UndoTest& t) { t.DrawNote(4, 2, 6); }},
        {"Erase Note",
         [](UndoTest& t) { QTest::mouseClick(t.window.Board(), Qt::RightButton, {}, Cell(3, 1)); }},
        {"Instrument",
         [](UndoTest& t) {
             // Steps 0 to 12 cover both starting notes, so the instrument pick below has notes to
             // change.
             t.SelectSteps(0, 12);
             QTest::keyClick(t.Control<QComboBox>("Combo1"), Qt::Key_Down);
         }},
        {"Cut",
         [](UndoTest& t) {
             t.SelectSteps(3, 5);
             t.Control<QToolButton>("CutBut")->click();
         }},
        {"Paste",
         [](UndoTest& t) {
             t.SelectSteps(2, 4);
             // The Undo item must name the paste, the last step after the copy.
             t.Control<QToolButton>("CopyBut")->click();
             t.Control<QToolButton>("PasteBut")->click();
         }},
        {"Paste (Insert)",
         [](UndoTest& t) {
             t.SelectSteps(2, 4);
             t.Control<QToolButton>("CopyBut")->click();
             t.Control<QToolButton>("PasteIntoBut")->click();
         }},
        {"Insert Space", [](UndoTest& t) { t.Control<QToolButton>("InsertColumnBut")->click(); }},
        {"Transpose", [](UndoTest& t) { t.Control<QToolButton>("TransposeBut_1")->click(); }},
        {"Flip Notes", [](UndoTest& t) { t.window.Menu().mFlipNotes->trigger(); }},
        {"Reverse Notes", [](UndoTest& t) { t.window.Menu().mReverseNotes->trigger(); }},
        {"Tempo",
         [](UndoTest& t) {
             // A page step moves the tempo by the bar's page step of 10.
             t.Control<QScrollBar>("HScroll2")->triggerAction(QAbstractSlider::SliderPageStepAdd);
         }},
    };
}

TEST_F(UndoTest, EveryChangeOfTheSongIsUndoneAndRedoneExactly) {
    for (const UndoCase& c : UndoCases()) {
        // A song to work on: two notes on the first track.
        Control<QToolButton>("FunctionBut_0")->click();
        DrawNote(1, 0, 4);
        DrawNote(2, 6, 9);
        const std::string before = Project();

        c.change(*this);
        const std::string after = Project();
        // A change that left the project text alone would make the undo checks meaningless, so it
        // stops the test.
        ASSERT_NE(after, before) << c.label << " changed nothing";
        EXPECT_EQ(window.Menu().mUndo->text(), QStringLiteral("&Undo ") + c.label);

        Undo();
        EXPECT_EQ(Project(), before) << c.label;
        EXPECT_EQ(window.Menu().mRedo->text(), QStringLiteral("&Redo ") + c.label);
        Redo();
        EXPECT_EQ(Project(), after) << c.label;

        // The prepared answer accepts New's question, so the next case starts from an empty song
        // and a fresh history.
        test.dialogs.okAnswers = {true};
        window.Menu().mNew->trigger();
    }
}

TEST_F(UndoTest, UndoRestoresTheTempoBarAndLeavesSelectionAndInsertPosition) {
    DrawNote(1, 0, 4);
    auto* tempo = Control<QScrollBar>("HScroll2");
    // The assertion pins the tempo at 121, one single step above the 120 that undo must bring
    // back.
    tempo->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    ASSERT_EQ(window.CurrentSong().Tempo, 121);
    // A click on the ruler sets the insert position. The selection made after it and the insert
    // position are recorded, to check that undo keeps them.
    QTest::mouseClick(Control("TopBarOverlay"), Qt::LeftButton, {}, {72, 8});
    SelectSteps(1, 2);
    const EditState edit = window.Edit();

    Undo();
    EXPECT_EQ(window.CurrentSong().Tempo, 120);
    EXPECT_EQ(tempo->value(), 120);
    EXPECT_EQ(Control<QLabel>("TempoLabel")->text(), QStringLiteral("120"));
    // At tempo 120 a step lasts 125 ms, so the player follows the undone tempo too.
    EXPECT_EQ(window.Player().StepLength(), std::chrono::milliseconds(125));
    EXPECT_EQ(window.Edit().SelStart, edit.SelStart);
    EXPECT_EQ(window.Edit().InsertPos, edit.InsertPos);
}

TEST_F(UndoTest, NewAndOpenStartAFreshHistory) {
    DrawNote(1, 0, 4);
    ASSERT_TRUE(window.Menu().mUndo->isEnabled());
    test.dialogs.okAnswers = {true};
    window.Menu().mNew->trigger();
    EXPECT_FALSE(window.Menu().mUndo->isEnabled());
    EXPECT_EQ(window.Menu().mUndo->text(), QStringLiteral("&Undo"));

    DrawNote(1, 0, 4);
    // Saving first gives Open a file to load. The drawing afterwards makes a new history entry
    // that opening must clear.
    const QString path = test.folder.filePath(QStringLiteral("song.mia"));
    test.dialogs.fileNames = {path};
    window.Menu().mSaveAs->trigger();
    DrawNote(3, 0, 4);
    test.dialogs.fileNames = {path};
    window.Menu().mOpen->trigger();
    EXPECT_FALSE(window.Menu().mUndo->isEnabled());
}

TEST_F(UndoTest, UndoIsUnavailableDuringPlay) {
    DrawNote(1, 0, 30);
    // A low tempo and a 31-step note keep play running while the checks below run.
    Control<QScrollBar>("HScroll2")->setValue(20);
    Control<QToolButton>("PlayAndStop_0")->click();
    ASSERT_TRUE(window.IsPlaying());
    EXPECT_FALSE(window.Menu().mUndo->isEnabled());
    const std::string playing = Project();
    // Triggering the disabled Undo must leave the song untouched.
    Undo();
    EXPECT_EQ(Project(), playing);
    // Stopping makes undo available again.
    Control<QToolButton>("PlayAndStop_1")->click();
    EXPECT_TRUE(window.Menu().mUndo->isEnabled());
}

// --- Recovery of unsaved songs

std::string FileText(const QString& path) {
    // Returns the whole file as text, or an empty string when the file cannot be opened.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll().toStdString();
}

TEST(RecoveryTest, AChangedSongIsCopiedSoonAndASavedOneLeavesNoCopy) {
    TestWindow test;
    Form1& window = *test.window;
    window.show();
    SongRecovery& recovery = *window.Recovery();
    // A left click on the board changes the song, so a copy becomes due.
    QTest::mouseClick(window.Board(), Qt::LeftButton, {}, Cell(2, 2));

    // The first copy is written within the write interval, by the window's own timer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(recovery.RecoveryPath()); }, 15000));
    // The copy holds exactly the project text of the song on screen.
    EXPECT_EQ(FileText(recovery.RecoveryPath()), FormatProject(window.CurrentSong()));

    test.dialogs.fileNames = {test.folder.filePath(QStringLiteral("kept.mia"))};
    window.Menu().mSave->trigger();
    // Saving removes the copy at once.
    EXPECT_FALSE(QFile::exists(recovery.RecoveryPath()));
}

// With the unsaved mark gone the copy goes too, and the next change makes one due again; a window
// then closed leaves nothing to recover.
TEST(RecoveryTest, UndoingBackToTheSavedSongLeavesNoCopy) {
    QTemporaryDir data;
    {
        // The window keeps its copies in the temporary folder, which outlives the window for the
        // check at the end.
        TestWindow test(TestWindowOptions::InDataFolder(data.path()));
        Form1& window = *test.window;
        window.show();
        SongRecovery& recovery = *window.Recovery();
        auto drawAndUndo = [&](const char* song) {
            SCOPED_TRACE(song);
            QTest::mouseClick(window.Board(), Qt::LeftButton, {}, Cell(2, 2));
            // Writes the due copy at once instead of waiting for the timer; true means a copy was
            // written.
            ASSERT_TRUE(recovery.WriteNow());
            window.Menu().mUndo->trigger();
            // Undoing back to the saved state drops the unsaved mark from the title.
            EXPECT_FALSE(window.windowTitle().endsWith(QStringLiteral(" *")));
            EXPECT_FALSE(QFile::exists(recovery.RecoveryPath()));
            EXPECT_FALSE(recovery.WriteNow()) << "no copy is due";

            // Redo makes the song unsaved again, so a copy is due once more; the final undo
            // restores the saved song.
            window.Menu().mRedo->trigger();
            EXPECT_TRUE(recovery.WriteNow());
            window.Menu().mUndo->trigger();
        };
        drawAndUndo("a new song");
        // A second round with a song that has a file, so both untitled and saved songs are
        // covered.
        test.dialogs.fileNames = {test.folder.filePath(QStringLiteral("saved.mia"))};
        window.Menu().mSaveAs->trigger();
        drawAndUndo("a song saved in a file");
        window.close();
    }
    // A second window on the same folder must find nothing left from the first.
    TestWindow next(TestWindowOptions::InDataFolder(data.path()));
    EXPECT_TRUE(next.window->Recovery()->UnsavedSongs().empty());
}

TEST(RecoveryTest, AWindowClosedUnsavedLeavesItsSongToRecover) {
    QTemporaryDir data;
    std::string unsaved;
    {
        TestWindow test(TestWindowOptions::InDataFolder(data.path()));
        // The click leaves the song unsaved; its text is kept to compare with what the next window
        // recovers.
        QTest::mouseClick(test.window->Board(), Qt::LeftButton, {}, Cell(5, 7));
        unsaved = FormatProject(test.window->CurrentSong());
        // A plain close rather than a crash, so the song is kept for the menu instead of being
        // offered at start.
        test.window->close();
    }
    TestWindow next(TestWindowOptions::InDataFolder(data.path()));
    EXPECT_TRUE(next.dialogs.messages.isEmpty()) << "a clean shut-down offers nothing at start";
    QAction* recover = next.window->Menu().mRecoverUnsaved;
    // The item is enabled because a kept song exists, and triggering it loads the first kept song.
    ASSERT_TRUE(recover->isEnabled());
    recover->trigger();
    EXPECT_EQ(FormatProject(next.window->CurrentSong()), unsaved);
    // A recovered song has no file path, and its title carries the unsaved mark.
    EXPECT_TRUE(next.window->SongPath().isEmpty());
    EXPECT_EQ(next.window->windowTitle(), QStringLiteral("Tolvane Corlune Pro *"))
        << "a recovered copy was never saved";

    // Saved at last, it is no longer kept as unsaved.
    next.dialogs.fileNames = {next.folder.filePath(QStringLiteral("rescued.mia"))};
    // The file name prepared above answers the save dialog; after the save, the song is no longer
    // kept.
    next.window->Menu().mSave->trigger();
    EXPECT_EQ(FileText(next.folder.filePath(QStringLiteral("rescued.mia"))), unsaved);
    EXPECT_TRUE(next.window->Recovery()->UnsavedSongs().empty());
}

// The folder a killed session and the next one share; the death test's child inherits it.
QString SharedDataFolder() {
    // Static, so every call within one process uses the same folder.
    static QTemporaryDir folder;
    // In the death test's child the variable is already set, so parent and child use one folder.
    const char* inherited = std::getenv("TOLVANE_TEST_RECOVERY_DIR");
    if (inherited != nullptr) {
        return QString::fromLocal8Bit(inherited);
    }
    // Set before EXPECT_EXIT starts the child, which inherits the environment.
    qputenv("TOLVANE_TEST_RECOVERY_DIR", folder.path().toLocal8Bit());
    return folder.path();
}

TEST(RecoveryDeathTest, AfterAKillTheNextStartOffersTheSongOnce) {
    // The threadsafe style re-runs the test binary for the child, which is why the folder has to
    // pass through the environment.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QString data = SharedDataFolder();

    EXPECT_EXIT(
        {
            TestWindow test(TestWindowOptions::InDataFolder(data));
            test.window->show();
            QTest::mouseClick(test.window->Board(), Qt::LeftButton, {}, Cell(3, 4));
            test.window->Recovery()->WriteNow();
            std::raise(SIGKILL);
        },
        testing::KilledBySignal(SIGKILL), "");

    Song drawn; // what the killed session drew: step 3, view row 4 = row 59 at start-up
    drawn.NoteGrid[0][3] = 59;
    {
        // This window starts on the folder the killed child left behind. Exactly one message
        // offers its song, which is restored untitled.
        TestWindow next(TestWindowOptions::InDataFolder(data, {true}));
        ASSERT_EQ(next.dialogs.messages.size(), 1);
        EXPECT_TRUE(next.dialogs.messages[0].startsWith(
            QStringLiteral("Tolvane Corlune Pro did not shut down properly last time.")));
        EXPECT_EQ(FormatProject(next.window->CurrentSong()), FormatProject(drawn));
        EXPECT_TRUE(next.window->SongPath().isEmpty()) << "a restored song is untitled";
        next.window->close();
    }
    TestWindow third(TestWindowOptions::InDataFolder(data));
    EXPECT_TRUE(third.dialogs.messages.isEmpty()) << "the offer comes once";
}

TEST(RecoveryTest, ADamagedCopyIsReportedAndDiscarded) {
    QTemporaryDir data;
    // A crashed session: its lock names a process that is gone, its copy is not a song.
    QFile lock(data.filePath(QStringLiteral("session.lock")));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write("4194302\ntolvane-corlune\n\n");
    lock.close();
    QFile copy(data.filePath(QStringLiteral("recovery.mia")));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write("1,2,3\r\n");
    copy.close();

    TestWindow test(TestWindowOptions::InDataFolder(data.path(), {true}));
    ASSERT_EQ(test.dialogs.messages.size(), 2);
    EXPECT_TRUE(
        test.dialogs.messages[1].startsWith(QStringLiteral("The unsaved song could not be read")));
    // The damaged copy is deleted, and the window starts with an empty song.
    EXPECT_FALSE(QFile::exists(copy.fileName()));
    EXPECT_EQ(test.window->CurrentSong(), Song());
}

} // namespace
} // namespace tolvane
