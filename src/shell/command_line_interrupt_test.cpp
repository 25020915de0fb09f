// The program interrupted from a terminal: an export ended by a signal leaves no copy behind and
// ends with the signal; a copy a killed export left goes with the next write of that file; a pipe
// nobody reads is refused at once; a signal ends a window whose start-up meets a pipe.

#include "shell/command_line_fixture.h"

#include <QDir>
#include <QTest>

#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane::command_line {
namespace {

class CommandLineInterruptTest : public CommandLineTest {
protected:
    // Minutes of sound at tempo 20 (750 ms a step), so that an export is still rendering or
    // encoding when it is interrupted.
    QString LongSong() {
        Song song;
        song.Tempo = 20;
        PutNote(song, 0, 60, 0, 999, 0);
        for (int s = 0; s + 1 < 1000; s += 2) {
            PutNote(song, 1, 70 + s % 5, s, s + 1, 20);
        }
        return WriteSong(QStringLiteral("long.mia"), song);
    }
    QString ShortSong() {
        Song song;
        PutNote(song, 0, 60, 0, 3, 0);
        return WriteSong(QStringLiteral("short.mia"), song);
    }

    // The copies of `name` being written (".NAME.tmp-PID-N") in the folder.
    QFileInfoList Copies(const QString& name) const {
        return QDir(folder.path())
            .entryInfoList({QLatin1Char('.') + name + QStringLiteral(".tmp-*")},
                           QDir::Files | QDir::Hidden);
    }

    // Starts `--export-audio NAME SONG` and waits until its copy of NAME holds at least
    // `bytes` bytes (it is made empty before the render).
    bool StartExport(QProcess& process, const QString& name, const QString& song, qint64 bytes) {
        Start(process, {QStringLiteral("--export-audio"), Path(name), song}, Terminal());
        return QTest::qWaitFor(
            [&] {
                const QFileInfoList copies = Copies(name);
                return !copies.isEmpty() && copies[0].size() >= bytes;
            },
            WaitMs);
    }
};

testing::AssertionResult EndedBySignal(const Outcome& outcome, int signal) {
    if (!outcome.finished) {
        return testing::AssertionFailure() << "did not finish";
    }
    if (outcome.status != QProcess::CrashExit || outcome.exitCode != signal) {
        return testing::AssertionFailure()
               << "ended with status " << outcome.exitCode << " ("
               << (outcome.status == QProcess::CrashExit ? "signal" : "exit")
               << "); stderr: " << outcome.err.toStdString();
    }
    return testing::AssertionSuccess();
}

// Whether rendering (an empty copy) or encoding (a copy with bytes in it), each of the four
// signals removes the export's copy and ends the program with the signal; the old file stays.
TEST_F(CommandLineInterruptTest, ASignalDuringAnAudioExportRemovesItsCopyAndEndsWithTheSignal) {
    const QString song = LongSong();
    const struct {
        int signal;
        const char* name;
        qint64 bytes;
    } cases[] = {
        {SIGTERM, "song.wav", 0}, {SIGINT, "song.wav", 0},       {SIGHUP, "song.flac", 0},
        {SIGQUIT, "song.ogg", 0}, {SIGTERM, "song.ogg", 100000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.signal));
        const QString name = QString::fromLatin1(c.name);
        WriteBytes(Path(name), "the old file");
        QProcess process;
        const bool writing = StartExport(process, name, song, c.bytes);
        ::kill(static_cast<pid_t>(process.processId()), c.signal);
        const Outcome outcome = Finish(process);
        ASSERT_TRUE(writing) << "the export never wrote its copy";
        EXPECT_TRUE(EndedBySignal(outcome, c.signal));
        EXPECT_TRUE(Copies(name).isEmpty()) << Copies(name)[0].fileName().toStdString();
        EXPECT_EQ(ReadBytes(Path(name)), "the old file");
    }
}

// An export killed outright cannot remove its copy; the next export or save of the same file,
// from another process, does.
TEST_F(CommandLineInterruptTest, ACopyLeftByAKilledExportGoesWithTheNextWriteOfThatFile) {
    const QString song = LongSong();
    const QString shortSong = ShortSong();
    const QStringList next[] = {
        {QStringLiteral("--export-audio"), Path(QStringLiteral("song.wav")), shortSong},
        {QStringLiteral("--export-midi"), Path(QStringLiteral("song.wav")), shortSong},
    };
    for (const QStringList& arguments : next) {
        SCOPED_TRACE(arguments[0].toStdString());
        QProcess process;
        ASSERT_TRUE(StartExport(process, QStringLiteral("song.wav"), song, 0));
        ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
        EXPECT_TRUE(EndedBySignal(Finish(process), SIGKILL));
        ASSERT_EQ(Copies(QStringLiteral("song.wav")).size(), 1) << "the killed export's copy";

        EXPECT_TRUE(ExitedWith(Run(arguments), 0));
        EXPECT_TRUE(Copies(QStringLiteral("song.wav")).isEmpty());
    }
}

// A write into a pipe that nobody reads is refused at once with the reason, by every command
// that writes a file; the pipe stays.
TEST_F(CommandLineInterruptTest, APipeThatNobodyReadsIsRefusedAtOnce) {
    const QString song = ShortSong();
    const QString midi = Path(QStringLiteral("song.mid"));
    ASSERT_TRUE(ExitedWith(Run({QStringLiteral("--export-midi"), midi, song}), 0));
    const QString pipe = Path(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    const QStringList commands[] = {
        {QStringLiteral("--export-midi"), pipe, song},
        {QStringLiteral("--import-midi"), midi, pipe},
        {QStringLiteral("--export-audio"), pipe + QStringLiteral(".wav"), song},
    };
    ASSERT_EQ(::symlink("pipe", Path(QStringLiteral("pipe.wav")).toLocal8Bit().constData()), 0);
    for (const QStringList& arguments : commands) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        QProcess process;
        Start(process, arguments, Terminal());
        const Outcome outcome = Finish(process);
        EXPECT_TRUE(ExitedWith(outcome, 2));
        EXPECT_TRUE(outcome.err.endsWith(QStringLiteral(": it is a pipe that nobody reads\n")))
            << outcome.err.toStdString();
        struct stat info {};
        ASSERT_EQ(::stat(pipe.toLocal8Bit().constData(), &info), 0);
        EXPECT_TRUE(S_ISFIFO(info.st_mode));
    }
}

// The window's start-up meets a pipe as its list of recent projects: it goes on with an empty list,
// and a signal during start-up ends the program. The signal comes once the program is waiting on
// the pipe (it has it open) or has started up (its session's lock is there).
TEST_F(CommandLineInterruptTest, ASignalEndsAWindowWhoseStartUpMeetsAPipe) {
    const QString config = Path(QStringLiteral("home/.config/tolvane-corlune"));
    ASSERT_TRUE(QDir().mkpath(config));
    const QByteArray list = (config + QStringLiteral("/recent")).toLocal8Bit();
    ASSERT_EQ(::mkfifo(list.constData(), 0600), 0);
    const QString data = Path(QStringLiteral("home/.local/share/tolvane-corlune"));
    QProcessEnvironment env = PlayingToFiles();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QProcess process;
    Start(process, {}, env);
    int writer = -1; // a writer that never writes keeps a reader of the pipe waiting
    const bool started = QTest::qWaitFor(
        [&] {
            writer = ::open(list.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            return writer >= 0 ||
                   !QDir(data)
                        .entryList({QStringLiteral("session*.lock")}, QDir::Files | QDir::Hidden)
                        .isEmpty();
        },
        WaitMs);
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    const Outcome outcome = Finish(process);
    if (writer >= 0) {
        ::close(writer);
    }
    ASSERT_TRUE(started);
    EXPECT_TRUE(outcome.finished) << "the program did not end";
}

} // namespace
} // namespace tolvane::command_line
