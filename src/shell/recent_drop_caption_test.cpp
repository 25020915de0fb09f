/*
 * Tests the window's file aids through a scripted driver whose dialogs are answered from queues.
 * FileAidsTest gives each test its own config folder and song folder, so the recent list and its
 * file start empty. Helpers open files through the menu, read the Recent Projects items the way
 * the File menu rebuilds them, and send drag-enter, leave and drop events to the window handle.
 * ReplacedSongTest adds garbage files and scripted answers, then checks that any action replacing
 * a song with unsaved changes first keeps it for recovery.
 */
#include "files/midi_export.h"
// The window's help with files: File > Recent Projects, a project dropped on the window, the
// unsaved mark in the caption, and songs replaced while unsaved.

#include "shell/recent_projects_menu.h"
#include "shell/song_recovery.h"
#include "test_support/note_fixtures.h"
#include "test_support/window_driver.h"

#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <functional>

namespace tolvane {
namespace {

using testing_notes::PutNote;

const QString AppTitle = QStringLiteral("Tolvane Corlune Pro");

// Used both to write test files and as the expected content after opening them.
Song SongWithNoteAt(int step) {
    Song song;
    PutNote(song, 0, 60, step, step, 0);
    return song;
}

class FileAidsTest : public testing::Test {
protected:
    // Members are built in declaration order, so config exists before Options() reads its path for
    // the driver.
    FileAidsTest() : driver(Options()), window(driver.Window()) {}

    TestWindowOptions Options() const {
        TestWindowOptions options;
        options.configDir = config.path();
        return options;
    }

    QString Path(const QString& name) const { return songs.filePath(name); }

    // A project file with a note at `step`.
    QString Project(const QString& name, int step = 0) const {
        const QString path = Path(name);
        EXPECT_TRUE(SaveProject(path.toStdString(), SongWithNoteAt(step)));
        return path;
    }

    void OpenThroughMenu(const QString& path) {
        driver.Test().dialogs.fileNames.push_back(path);
        window.Menu().mOpen->trigger();
        ASSERT_EQ(window.SongPath(), path);
    }

    // The recent projects as the File menu shows them when it opens: each item's path.
    QStringList RecentItems(Form1& w) {
        // The list is read after aboutToShow, because the menu's items are compared only as they
        // stand after that signal. Each item's tool tip holds the full path.
        emit w.Menu().mFile->aboutToShow();
        QStringList paths;
        for (QAction* item : w.Recent().Items()) {
            paths << item->toolTip();
        }
        return paths;
    }
    QStringList RecentItems() { return RecentItems(window); }

    QAction* RecentItem(const QString& path) {
        emit window.Menu().mFile->aboutToShow();
        for (QAction* item : window.Recent().Items()) {
            if (item->toolTip() == path) {
                return item;
            }
        }
        ADD_FAILURE() << "not listed: " << path.toStdString();
        return nullptr;
    }

    // Drags files over a widget of the window and drops them there if the window takes them, as
    // the platform does; returns whether it took them.
    bool Drop(const QList<QUrl>& urls, QWidget* over = nullptr) {
        // The centre of the target widget is mapped into window coordinates, because the events go
        // to the window's handle as the platform sends them.
        over = over != nullptr ? over : window.Board();
        const QPoint at = over->mapTo(&window, QPoint(over->width() / 2, over->height() / 2));
        QMimeData mime;
        mime.setUrls(urls);
        QWindow* handle = window.windowHandle();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &enter);
        // A refused enter is followed by a leave, which ends the drag as the platform would, and
        // no drop is sent.
        if (!enter.isAccepted()) {
            QDragLeaveEvent leave;
            QApplication::sendEvent(handle, &leave);
            return false;
        }
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &drop);
        QCoreApplication::processEvents(); // the file opens once the drop is over
        return drop.isAccepted();
    }

    static QList<QUrl> Files(const QStringList& paths) {
        QList<QUrl> urls;
        for (const QString& path : paths) {
            urls << QUrl::fromLocalFile(path);
        }
        return urls;
    }

    // The declaration order matters: the driver's constructor reads config, and window is taken
    // from the driver.
    QTemporaryDir config;
    QTemporaryDir songs;
    WindowDriver driver;
    Form1& window;
};

// --- Recent projects

TEST_F(FileAidsTest, RecentProjectsListTheLastEightOpenedOrSavedNewestFirstForEverySession) {
    EXPECT_TRUE(RecentItems().isEmpty());
    EXPECT_FALSE(window.Menu().mRecentProjects->menuAction()->isEnabled()) << "nothing to list";
    QStringList opened;
    for (int i = 1; i <= 9; ++i) {
        opened.prepend(Project(QStringLiteral("song%1.mia").arg(i), i));
        OpenThroughMenu(opened.front());
    }
    const QString saved = Path(QStringLiteral("saved.mia"));
    driver.Test().dialogs.fileNames.push_back(saved);
    window.Menu().mSaveAs->trigger();
    ASSERT_EQ(window.SongPath(), saved);
    QStringList expected = QStringList{saved} + opened.mid(0, 7);
    EXPECT_EQ(RecentItems(), expected);
    EXPECT_TRUE(window.Menu().mRecentProjects->menuAction()->isEnabled());

    // opened[3] is song6, at index 4 of the list, behind saved, song9, song8 and song7.
    OpenThroughMenu(opened[3]); // listed already: it moves to the top
    expected.move(4, 0);
    EXPECT_EQ(RecentItems(), expected);
    // The label is "&<position> <path>": the first item gets mnemonic 1.
    EXPECT_EQ(window.Recent().Items().front()->text(), QStringLiteral("&1 ") + opened[3]);

    // The list is stored in the config folder's "recent" file, newest first, one path per line,
    // with a trailing newline.
    QFile file(config.filePath(QStringLiteral("recent")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), expected.join(u'\n') + u'\n');

    // The next session lists them too, and a project it opens from its command line comes first.
    TestWindowOptions options = Options();
    // opened[8] is song1, which had fallen off the list. Opening it from the command line puts it
    // first and pushes the oldest out, so the list stays at eight.
    options.commandLinePath = opened[8];
    TestWindow next(options);
    expected.prepend(opened[8]);
    expected.removeLast();
    EXPECT_EQ(RecentItems(*next.window), expected);
}

// The second name contains '&'. Its label doubles it, so it shows as text and not as a mnemonic.
TEST_F(FileAidsTest, ARecentProjectOpensWhenChosenAndOneThatIsGoneIsRemovedWithAMessage) {
    const QString first = Project(QStringLiteral("first.mia"), 3);
    const QString second = Project(QStringLiteral("second & more.mia"), 5);
    OpenThroughMenu(first);
    OpenThroughMenu(second);
    ASSERT_EQ(RecentItems(), (QStringList{second, first}));
    EXPECT_EQ(window.Recent().Items().front()->text(),
              QStringLiteral("&1 ") + QString(second).replace(u'&', QStringLiteral("&&")));

    RecentItem(first)->trigger();
    EXPECT_EQ(window.SongPath(), first);
    EXPECT_EQ(window.CurrentSong(), SongWithNoteAt(3));
    EXPECT_EQ(RecentItems(), (QStringList{first, second}));

    // The file is deleted behind the list's back. Choosing it reports the loss, prunes the item
    // and leaves the current song open.
    ASSERT_TRUE(QFile::remove(second));
    driver.Test().dialogs.messages.clear();
    RecentItem(second)->trigger();
    EXPECT_EQ(window.SongPath(), first) << "nothing else opened";
    ASSERT_EQ(driver.Test().dialogs.messages.size(), 1);
    EXPECT_EQ(driver.Test().dialogs.messages.front(),
              QStringLiteral("\"%1\" no longer exists; it has been removed from the recent "
                             "projects.")
                  .arg(second));
    EXPECT_EQ(RecentItems(), QStringList{first});

    // Clearing the list disables the submenu but does not touch the song on screen.
    window.Recent().ClearList()->trigger();
    EXPECT_TRUE(RecentItems().isEmpty());
    EXPECT_FALSE(window.Menu().mRecentProjects->menuAction()->isEnabled());
    EXPECT_EQ(window.SongPath(), first) << "the song on screen stays";
}

// --- Drag and drop

TEST_F(FileAidsTest, AProjectDroppedOnTheWindowOpensAsFileOpenDoes) {
    const QString a = Project(QStringLiteral("a.mia"), 1);
    const QString b = Project(QStringLiteral("B.MIA"), 2);
    const QString text = Path(QStringLiteral("notes.txt"));
    // An empty file is enough, because only the ".txt" name is meant to be refused.
    QFile(text).open(QIODevice::WriteOnly);
    // A folder with a project extension must still be refused, so the extension alone does not
    // decide.
    ASSERT_TRUE(QDir(songs.path()).mkdir(QStringLiteral("folder.mia")));
    auto* list = driver.InstrumentList();
    const struct {
        const char* what;
        QList<QUrl> urls;
        QWidget* over;
        // An empty opens marks a refused drop: in that case Drop must return false.
        QString opens; // empty: refused, the song stays
    } cases[] = {
        {"a project on the board", Files({a}), nullptr, a},
        {"a project in capitals, over the instrument list", Files({b}), list, b},
        {"several: the first", Files({a, b}), nullptr, a},
        {"the first is no project", Files({text, b}), nullptr, {}},
        {"a text file", Files({text}), nullptr, {}},
        {"a project that is not there", Files({Path(QStringLiteral("gone.mia"))}), nullptr, {}},
        {"a folder", Files({Path(QStringLiteral("folder.mia"))}), nullptr, {}},
        {"a web address", {QUrl(QStringLiteral("https://example.org/a.mia"))}, nullptr, {}},
    };
    QString current = window.SongPath();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Drop(c.urls, c.over), !c.opens.isEmpty());
        if (!c.opens.isEmpty()) {
            current = c.opens;
        }
        EXPECT_EQ(window.SongPath(), current);
        // value(0) is empty while nothing is listed, which matches an untitled window.
        EXPECT_EQ(RecentItems().value(0), window.SongPath().isEmpty() ? QString() : current);
    }
    EXPECT_TRUE(driver.Test().dialogs.messages.isEmpty());

    // A project that cannot be read is reported and changes nothing.
    const QString broken = Path(QStringLiteral("broken.mia"));
    QFile brokenFile(broken);
    ASSERT_TRUE(brokenFile.open(QIODevice::WriteOnly));
    // The drop is accepted because the name looks right. Reading the file then fails with one
    // message, and the open song stays.
    brokenFile.write("not a project\r\n");
    brokenFile.close();
    EXPECT_TRUE(Drop(Files({broken})));
    EXPECT_EQ(window.SongPath(), current);
    ASSERT_EQ(driver.Test().dialogs.messages.size(), 1);
    EXPECT_TRUE(
        driver.Test().dialogs.messages.front().startsWith(QStringLiteral("Could not open")));
}

TEST_F(FileAidsTest, AMidiFileDroppedOnTheWindowIsImported) {
    const QString midi = Path(QStringLiteral("Tune.MID"));
    // Exports a one-note song to a MIDI file with a capitalised extension, then drops it.
    // Importing must rebuild the same grid.
    ASSERT_TRUE(ExportMidi(midi.toStdString(), SongWithNoteAt(5), {}));
    EXPECT_TRUE(Drop(Files({midi})));
    EXPECT_EQ(window.CurrentSong().NoteGrid, SongWithNoteAt(5).NoteGrid);
    EXPECT_TRUE(window.SongPath().isEmpty()) << "an imported song is untitled";
    ASSERT_EQ(driver.Test().dialogs.messages.size(), 1);
    EXPECT_TRUE(
        driver.Test().dialogs.messages.front().startsWith(QStringLiteral("Imported 1 of 1")));
}

// A note of 900 steps at tempo 20 keeps play running through every check. The driver opens the
// song as if from the command line, so the recent list holds only its path.
TEST(FileAidsPlayTest, DropsAndRecentProjectsWaitWhilePlayIsOn) {
    Song song;
    PutNote(song, 0, 60, 0, 900, 0);
    song.Tempo = 20;
    QTemporaryDir config;
    TestWindowOptions options;
    options.configDir = config.path();
    WindowDriver driver(song, options);
    Form1& window = driver.Window();
    const QString started = window.SongPath();
    QTemporaryDir songs;
    const QString other = songs.filePath(QStringLiteral("other.mia"));
    ASSERT_TRUE(SaveProject(other.toStdString(), SongWithNoteAt(4)));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(other)});
    const QPoint at = window.Board()->mapTo(&window, QPoint(20, 20));

    driver.Click(QStringLiteral("PlayAndStop_0"));
    ASSERT_TRUE(window.IsPlaying());
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.windowHandle(), &enter);
    // During play a drag over the board is refused, and the Recent Projects submenu is disabled.
    EXPECT_FALSE(enter.isAccepted());
    QDragLeaveEvent leave;
    QApplication::sendEvent(window.windowHandle(), &leave);
    emit window.Menu().mFile->aboutToShow();
    EXPECT_FALSE(window.Menu().mRecentProjects->menuAction()->isEnabled());

    driver.Click(QStringLiteral("PlayAndStop_1"));
    emit window.Menu().mFile->aboutToShow();
    EXPECT_TRUE(window.Menu().mRecentProjects->menuAction()->isEnabled());
    ASSERT_EQ(window.Recent().Items().size(), 1);
    EXPECT_EQ(window.Recent().Items().front()->toolTip(), started) << "the command line's project";
    QDragEnterEvent again(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.windowHandle(), &again);
    // After Stop the same drag is accepted, but only the enter is sent, so the song on screen
    // stays.
    EXPECT_TRUE(again.isAccepted()) << "as File > Open, from Stop on";
    QApplication::sendEvent(window.windowHandle(), &leave);
    EXPECT_EQ(window.SongPath(), started);
}

// --- The unsaved mark

TEST_F(FileAidsTest, TheCaptionIsMarkedWhileTheSongDiffersFromWhatWasSavedOrOpened) {
    const QString saved = Path(QStringLiteral("saved.mia"));
    const QString opened = Project(QStringLiteral("opened.mia"), 7);
    auto key = [this](const char* keys) {
        QTest::keySequence(&window, QKeySequence(QString::fromLatin1(keys)));
    };
    const struct {
        const char* what;
        std::function<void()> act;
        QString caption;
    } steps[] = {
        {"start", [] {}, AppTitle},
        {"draw", [&] { driver.ClickCell(3, 4); }, AppTitle + " *"},
        {"undo to the empty song", [&] { key("Ctrl+Z"); }, AppTitle},
        {"redo", [&] { key("Ctrl+Y"); }, AppTitle + " *"},
        {"save as",
         [&] {
             driver.Test().dialogs.fileNames.push_back(saved);
             window.Menu().mSaveAs->trigger();
         },
         AppTitle + " - " + saved},
        {"tempo", [&] { driver.Control<QScrollBar>(QStringLiteral("HScroll2"))->setValue(90); },
         AppTitle + " - " + saved + " *"},
        {"undo to the saved song", [&] { key("Ctrl+Z"); }, AppTitle + " - " + saved},
        {"draw", [&] { driver.ClickCell(6, 4); }, AppTitle + " - " + saved + " *"},
        {"save", [&] { key("Ctrl+S"); }, AppTitle + " - " + saved},
        {"undo past the saved song", [&] { key("Ctrl+Z"); }, AppTitle + " - " + saved + " *"},
        {"open", [&] { OpenThroughMenu(opened); }, AppTitle + " - " + opened},
        {"draw", [&] { driver.ClickCell(1, 4); }, AppTitle + " - " + opened + " *"},
        {"new", [&] { key("Ctrl+N"); }, AppTitle},
    };
    for (const auto& step : steps) {
        step.act();
        EXPECT_EQ(window.windowTitle(), step.caption) << step.what;
    }
}

// --- Songs replaced while unsaved

// The kept unsaved songs that `after` lists and `before` did not.
QStringList NewlyKept(const std::vector<QString>& before, const std::vector<QString>& after) {
    QStringList added;
    for (const QString& path : after) {
        if (std::find(before.begin(), before.end(), path) == before.end()) {
            added << path;
        }
    }
    return added;
}

// Adds garbage files and scripted answers. The dialogs and menu references are bound to the
// fixture's driver and window, which live as long as the test does.
class ReplacedSongTest : public FileAidsTest {
protected:
    // A file of `name` that is neither a project nor a MIDI file.
    QString Garbage(const QString& name) const {
        const QString path = Path(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("neither a project nor a MIDI file\r\n");
        return path;
    }
    // A File menu command whose file dialog is answered with `path` (none: cancelled).
    void Answered(QAction* command, const QString& path = {}) {
        // With no path queued, the file dialog takes the scripted default, which the comment above
        // calls cancelled.
        if (!path.isEmpty()) {
            dialogs.fileNames.push_back(path);
        }
        command->trigger();
    }
    void AnswerNew(bool ok) {
        // One scripted answer for the single question that New asks about unsaved changes.
        dialogs.okAnswers = {ok};
        window.Menu().mNew->trigger();
    }

    ScriptedDialogs& dialogs = driver.Test().dialogs;
    const MainMenu& menu = window.Menu();
};

// Whatever takes the place of a song with unsaved changes first keeps it under File > Recover
// Unsaved Song, asking nothing new; what replaces nothing keeps nothing.
TEST_F(ReplacedSongTest, ASongReplacedWhileUnsavedIsKeptForRecoverUnsavedSong) {
    const QString start = Project(QStringLiteral("start.mia"), 1);
    const QString other = Project(QStringLiteral("other.mia"), 9);
    const QString midi = Path(QStringLiteral("tune.mid"));
    ASSERT_TRUE(ExportMidi(midi.toStdString(), SongWithNoteAt(5), {}));
    const QString broken = Garbage(QStringLiteral("broken.mia"));
    const QString brokenMidi = Garbage(QStringLiteral("broken.mid"));
    const struct {
        const char* what;
        std::function<void()> act;
        bool replaced; // another song is on screen
        bool kept;     // the drawn song is kept, and nothing else
        int messages;  // what the user was told or asked, as without unsaved changes
    } cases[] = {
        {"File > Open", [&] { Answered(menu.mOpen, other); }, true, true, 0},
        {"File > Import MIDI File", [&] { Answered(menu.mImportMidi, midi); }, true, true, 1},
        {"a recent project", [&] { RecentItem(other)->trigger(); }, true, true, 0},
        {"a dropped project", [&] { Drop(Files({other})); }, true, true, 0},
        {"a dropped MIDI file", [&] { Drop(Files({midi})); }, true, true, 1},
        {"New, answered OK", [&] { AnswerNew(true); }, true, true, 1},
        {"Recover Unsaved Song, and again for the song it kept: that one is back, kept once",
         [&] {
             menu.mRecoverUnsaved->trigger();
             menu.mRecoverUnsaved->trigger();
         },
         false, true, 0},
        {"New, answered Cancel", [&] { AnswerNew(false); }, false, false, 1},
        {"a cancelled Open", [&] { Answered(menu.mOpen); }, false, false, 0},
        {"a project that cannot be read", [&] { Answered(menu.mOpen, broken); }, false, false, 1},
        {"a MIDI file that cannot be read", [&] { Answered(menu.mImportMidi, brokenMidi); }, false,
         false, 1},
        {"undone back to its file first",
         [&] {
             // Undo removes the drawn cell, so the song equals start.mia again and Open replaces
             // it without keeping anything.
             menu.mUndo->trigger();
             Answered(menu.mOpen, other);
         },
         true, false, 0},
    };
    SongRecovery& recovery = *window.Recovery();
    // Every case starts by reopening start.mia and drawing one cell, so each action meets a song
    // with unsaved changes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Answered(menu.mOpen, start);
        driver.ClickCell(3, 4);
        const Song drawn = window.CurrentSong();
        // Snapshot of the kept songs, so only the entries this action adds are counted.
        const std::vector<QString> before = recovery.UnsavedSongs();
        dialogs.messages.clear();

        c.act();
        const QStringList kept = NewlyKept(before, recovery.UnsavedSongs());
        ASSERT_EQ(kept.size(), c.kept ? 1 : 0);
        if (c.kept) {
            // The kept file must load back to exactly the drawn song, using DefaultTempo as the
            // fallback tempo.
            EXPECT_EQ(LoadProject(kept.front().toStdString(), DefaultTempo).song, drawn);
        }
        // replaced is judged by content: the song on screen no longer equals the drawn one.
        EXPECT_EQ(window.CurrentSong() != drawn, c.replaced);
        EXPECT_EQ(dialogs.messages.size(), c.messages) << dialogs.messages.join(u'|').toStdString();
    }
}

} // namespace
} // namespace tolvane
