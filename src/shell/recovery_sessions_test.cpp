#include "files/project_file.h"
#include "shell/song_recovery.h"
#include "test_support/note_fixtures.h"
#include "test_support/test_window.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace tolvane {
namespace {

using testing_notes::PutNote;

void WriteFile(const QString& path, const QByteArray& bytes, qint64 ageSeconds = 0) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
    file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                     QFileDevice::FileModificationTime);
}

Song SongWithNoteAt(int step) {
    Song song;
    PutNote(song, 0, 60, step, step, 0);
    return song;
}

Song ReadSong(const QString& path) {
    const LoadResult loaded = LoadProject(path.toStdString(), DefaultTempo);
    EXPECT_TRUE(loaded.song.has_value()) << path.toStdString();
    return loaded.song.value_or(Song());
}

qint64 SecondsSinceBoot() {
    std::ifstream uptime("/proc/uptime");
    double seconds = 0;
    uptime >> seconds;
    return static_cast<qint64>(seconds);
}

// The lock a session left in the shared folder decides whether its copy is offered: only a
// session that cannot be running any more is taken over; a running one, here or on another
// machine, keeps its lock and its copy.
TEST(RecoverySessionsTest, OnlyTheCopiesOfSessionsThatAreGoneAreOffered) {
    const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid());
    const struct {
        const char* session;
        QByteArray lock;
        qint64 ageSeconds;
        bool offered;
    } cases[] = {
        {"a process of this machine that has ended", "4194302\ntolvane-corlune\n\n", 0, true},
        {"an empty lock left by a power cut", "", 60, true},
        {"an empty lock another session is writing", "", 0, false},
        {"a lock from before the machine started", pid + "\ntolvane-corlune\n\n",
         SecondsSinceBoot() + 3600, true},
        {"a session of another machine", pid + "\ntolvane-corlune\nanother-machine\n", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.session);
        QTemporaryDir folder;
        const QString lock = folder.filePath(QStringLiteral("session-1.lock"));
        const QString copy = folder.filePath(QStringLiteral("recovery-1.mia"));
        WriteFile(lock, c.lock, c.ageSeconds);
        WriteFile(copy, QByteArray::fromStdString(FormatProject(SongWithNoteAt(3))));
        const Song current;
        SongRecovery recovery(folder.path(), [&]() -> const Song& { return current; }, {});
        const std::vector<QString> crashed = recovery.Begin();
        EXPECT_TRUE(recovery.Active());
        if (c.offered) {
            EXPECT_EQ(crashed, std::vector<QString>{copy});
            EXPECT_FALSE(QFile::exists(lock));
        } else {
            EXPECT_TRUE(crashed.empty());
            EXPECT_TRUE(QFile::exists(lock));
            EXPECT_TRUE(QFile::exists(copy));
        }
        recovery.End();
    }
}

// Two windows at once keep a copy each, and both songs stay reachable when both close unsaved.
TEST(RecoverySessionsTest, EveryWindowKeepsItsOwnCopyAndItsClosedSong) {
    QTemporaryDir data;
    Song first = SongWithNoteAt(2);
    Song second = SongWithNoteAt(9);
    {
        SongRecovery one(data.path(), [&]() -> const Song& { return first; }, {});
        SongRecovery two(data.path(), [&]() -> const Song& { return second; }, {});
        ASSERT_TRUE(one.Begin().empty());
        ASSERT_TRUE(two.Begin().empty());
        ASSERT_TRUE(one.Active() && two.Active());
        one.SongChanged();
        two.SongChanged();
        ASSERT_TRUE(one.WriteNow());
        ASSERT_TRUE(two.WriteNow());
        EXPECT_EQ(ReadSong(one.RecoveryPath()), first);
        EXPECT_EQ(ReadSong(two.RecoveryPath()), second);
        one.End();
        QTest::qWait(20); // the second closes later: its song is the newer one
        two.End();
    }
    TestWindow next(TestWindowOptions::InDataFolder(data.path()));
    EXPECT_TRUE(next.dialogs.messages.isEmpty()) << "clean shut-downs offer nothing at start";
    const MainMenu& menu = next.window->Menu();
    ASSERT_TRUE(menu.mRecoverUnsaved->isEnabled());
    ASSERT_EQ(menu.mRecoverUnsaved->menu(), menu.mRecoverUnsavedSongs);
    const QList<QAction*> songs = menu.mRecoverUnsavedSongs->actions();
    ASSERT_EQ(songs.size(), 2);
    songs[1]->trigger();
    EXPECT_EQ(next.window->CurrentSong(), first);
    songs[0]->trigger();
    EXPECT_EQ(next.window->CurrentSong(), second);
}

// The songs a session replaced while unsaved are kept beside the one it closes with, never over
// it, and only the eight newest of all stay.
TEST(RecoverySessionsTest, SongsReplacedWhileUnsavedAreKeptBesideTheSongAtShutDown) {
    QTemporaryDir data;
    Song current = SongWithNoteAt(0);
    SongRecovery recovery(data.path(), [&]() -> const Song& { return current; }, {});
    ASSERT_TRUE(recovery.Begin().empty());
    for (int step = 1; step <= 9; ++step) {
        recovery.KeepReplaced(SongWithNoteAt(step), {});
        QTest::qWait(5); // each later one is the newer
    }
    const std::vector<QString> kept = recovery.UnsavedSongs();
    ASSERT_EQ(kept.size(), 8u);
    EXPECT_EQ(ReadSong(kept.front()), SongWithNoteAt(9));
    EXPECT_EQ(ReadSong(kept.back()), SongWithNoteAt(2));

    // A song still as the kept copy it came from is not kept twice.
    recovery.KeepReplaced(SongWithNoteAt(9), kept.front());
    EXPECT_EQ(recovery.UnsavedSongs(), kept);

    QTest::qWait(5);
    recovery.SongChanged();
    recovery.End();
    const std::vector<QString> closed = recovery.UnsavedSongs();
    ASSERT_EQ(closed.size(), 8u);
    EXPECT_EQ(ReadSong(closed.front()), current);
    EXPECT_EQ(ReadSong(closed[1]), SongWithNoteAt(9));
}

// A project named on the command line opens as asked; the crashed session's song is not offered
// in its place but kept, and the File menu brings it back.
TEST(RecoverySessionsTest, AProjectOnTheCommandLineOpensAndTheCrashedSongIsKept) {
    QTemporaryDir data;
    WriteFile(data.filePath(QStringLiteral("session-1.lock")), "4194302\ntolvane-corlune\n\n");
    WriteFile(data.filePath(QStringLiteral("recovery-1.mia")),
              QByteArray::fromStdString(FormatProject(SongWithNoteAt(4))));
    QTemporaryDir songs;
    const QString project = songs.filePath(QStringLiteral("song.mia"));
    WriteFile(project, QByteArray::fromStdString(FormatProject(SongWithNoteAt(7))));

    TestWindowOptions options = TestWindowOptions::InDataFolder(data.path(), {true});
    options.commandLinePath = project;
    TestWindow test(options);
    EXPECT_EQ(test.window->CurrentSong(), SongWithNoteAt(7));
    EXPECT_EQ(test.window->SongPath(), project);
    EXPECT_EQ(test.dialogs.messages,
              QStringList{QStringLiteral("The unsaved song of a session that did not shut down "
                                         "properly is kept under File > Recover Unsaved Song.")});
    QAction* recover = test.window->Menu().mRecoverUnsaved;
    ASSERT_TRUE(recover->isEnabled());
    recover->trigger();
    EXPECT_EQ(test.window->CurrentSong(), SongWithNoteAt(4));
}

// A recovery folder that is a file: the user is told once, and the window works on.
TEST(RecoverySessionsTest, WhenNoCopiesCanBeKeptTheUserIsToldOnce) {
    QTemporaryDir home;
    const QString notAFolder = home.filePath(QStringLiteral("recovery"));
    WriteFile(notAFolder, "not a folder");
    TestWindow test(TestWindowOptions::InDataFolder(notAFolder));
    ASSERT_EQ(test.dialogs.messages.size(), 1);
    EXPECT_TRUE(test.dialogs.messages[0].startsWith(
        QStringLiteral("Copies of unsaved work cannot be kept in \"%1\"").arg(notAFolder)));
    EXPECT_FALSE(test.window->Recovery()->Active());
    test.window->Recovery()->SongChanged();
    EXPECT_FALSE(test.window->Recovery()->WriteNow());
    EXPECT_EQ(test.dialogs.messages.size(), 1);
}

} // namespace
} // namespace tolvane
