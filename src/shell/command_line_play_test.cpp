// Play and the window started from a terminal: the MIDI monitor log of a song played, of a loop and
// of the window's start-up, and a clean end on a signal.

#include "shell/command_line_fixture.h"

#include <QDir>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <map>
#include <vector>

namespace tolvane::command_line {
namespace {

// --- Play without a window

struct LogLine {
    double ms = 0;
    QString bytes; // "90 3C 7F"
};

// Every line must have the monitor's exact form; returns the parsed lines.
std::vector<LogLine> ParseLog(const QStringList& lines) {
    static const QRegularExpression form(
        QStringLiteral("^(\\d+\\.\\d{3}) ((?:[89AB][0-9A-F] [0-7][0-9A-F] [0-7][0-9A-F])|"
                       "(?:C[0-9A-F] [0-7][0-9A-F]))$"));
    std::vector<LogLine> parsed;
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = form.match(line);
        EXPECT_TRUE(match.hasMatch()) << "not a monitor line: \"" << line.toStdString() << "\"";
        if (match.hasMatch()) {
            parsed.push_back({match.captured(1).toDouble(), match.captured(2)});
        }
    }
    return parsed;
}

QStringList BytesOf(const std::vector<LogLine>& lines) {
    QStringList bytes;
    for (const LogLine& line : lines) {
        bytes << line.bytes;
    }
    return bytes;
}

TEST_F(CommandLineTest, PlayWritesTheSongsMessagesToTheMonitorLogInOrder) {
    // Track 0: key 60 for two steps, then key 63 with program 5 right after it. Track 1: a
    // percussion sound (key 36 on channel 9) over steps 1 and 2.
    Song song;
    PutNote(song, 0, 67, 0, 1, 0);
    PutNote(song, 0, 64, 2, 2, 5);
    PutNote(song, 1, 100, 1, 2, 129);
    song.Tempo = 300;
    const QString project = WriteSong(QStringLiteral("short.mia"), song);

    const Outcome outcome = Run({QStringLiteral("--play"), project}, PlayingToFiles());

    EXPECT_TRUE(ExitedWith(outcome, 0));
    EXPECT_TRUE(outcome.err.isEmpty()) << outcome.err.toStdString();
    const std::vector<LogLine> lines = ParseLog(LogLines());
    EXPECT_EQ(BytesOf(lines), (QStringList{
                                  // step 0
                                  QStringLiteral("B0 00 00"),
                                  QStringLiteral("B0 20 00"),
                                  QStringLiteral("C0 00"),
                                  QStringLiteral("90 3C 7F"),
                                  // step 1
                                  QStringLiteral("99 24 7F"),
                                  // step 2
                                  QStringLiteral("B0 00 00"),
                                  QStringLiteral("B0 20 00"),
                                  QStringLiteral("C0 05"),
                                  QStringLiteral("80 3C 00"),
                                  QStringLiteral("90 3F 7F"),
                                  // one step later, the end
                                  QStringLiteral("80 3F 00"),
                                  QStringLiteral("89 24 00"),
                              }));
    for (std::size_t i = 1; i < lines.size(); ++i) {
        EXPECT_LE(lines[i - 1].ms, lines[i].ms) << "line " << i;
    }
    EXPECT_GT(QFileInfo(Path(QStringLiteral("sound.wav"))).size(), 44) << "the synthesizer played";
}

// The mix and the velocities: volume and pan not at their defaults before the first step, each
// note at its velocity, the percussion track's volume in its velocities, a muted track silent.
TEST_F(CommandLineTest, PlayUsesTheMixAndTheVelocities) {
    Song song;
    PutNote(song, 0, 67, 0, 0, 0);
    PutNote(song, 1, 100, 1, 1, 129);
    PutNote(song, 2, 60, 0, 1, 0);
    song.VelGrid[0][0] = 40;
    song.Mix[0].Pan = 20;
    song.Mix[1].Volume = 50;
    song.Mix[2].Mute = true;
    song.Tempo = 300;
    const QString project = WriteSong(QStringLiteral("mixed.mia"), song);

    const Outcome outcome = Run({QStringLiteral("--play"), project}, PlayingToFiles());

    EXPECT_TRUE(ExitedWith(outcome, 0));
    EXPECT_TRUE(outcome.err.isEmpty()) << outcome.err.toStdString();
    EXPECT_EQ(BytesOf(ParseLog(LogLines())),
              (QStringList{"B0 0A 14", "B1 07 32", "B0 00 00", "B0 20 00", "C0 00", "90 3C 28",
                           "80 3C 00", "99 24 40", "89 24 00"}));
}

// The same song as the play test of the transport's loop: notes cross both ends of steps 2 to 5.
// The exact times are the recording port's (play_song_to_end_test); the log shows the order.
TEST_F(CommandLineTest, PlayLoopWritesItsPassesToTheMonitorLog) {
    Song song;
    song.Tempo = 300;
    PutNote(song, 0, 67, 0, 3, 0);
    PutNote(song, 1, 60, 4, 7, 5);
    PutNote(song, 7, 50, 5, 5, 140);
    const QString project = WriteSong(QStringLiteral("loop.mia"), song);

    const Outcome outcome =
        Run({QStringLiteral("--play"), project, QStringLiteral("--loop"), QStringLiteral("2"),
             QStringLiteral("5"), QStringLiteral("--times"), QStringLiteral("2")},
            PlayingToFiles());

    EXPECT_TRUE(ExitedWith(outcome, 0));
    EXPECT_TRUE(outcome.err.isEmpty()) << outcome.err.toStdString();
    const QStringList pass = {"80 3C 00", "B1 00 00", "B1 20 00", "C1 05", "91 43 7F", "99 2F 7F"};
    const QStringList wrap = {"81 43 00", "89 2F 00"};
    const std::vector<LogLine> lines = ParseLog(LogLines());
    EXPECT_EQ(BytesOf(lines), pass + wrap + pass + wrap);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        EXPECT_LE(lines[i - 1].ms, lines[i].ms) << "line " << i;
    }
}

TEST_F(CommandLineTest, PlayLoopRefusesAnythingButStepsFromZeroTo1000AndAWholeCount) {
    Song song;
    PutNote(song, 0, 67, 0, 1, 0);
    const QString project = WriteSong(QStringLiteral("song.mia"), song);
    const struct {
        QStringList loop;
        QStringList words;
    } cases[] = {
        {{"--loop", "2", "5"}, {"--times"}},
        {{"--times", "2"}, {"--loop"}},
        {{"--loop", "5", "2", "--times", "2"}, {"--loop 5 2"}},
        {{"--loop", "0", "1001", "--times", "2"}, {"1001"}},
        {{"--loop", "a", "3", "--times", "2"}, {"\"a\""}},
        {{"--loop", "0", "3", "--times", "0"}, {"--times", "\"0\""}},
        {{"--loop", "0", "3", "--times", "1.5"}, {"--times", "\"1.5\""}},
        {{"--loop", "0"}, {"--loop", "FROM and TO"}},
    };
    for (const auto& c : cases) {
        QFile::remove(LogPath());
        const QStringList arguments = QStringList{QStringLiteral("--play"), project} + c.loop;
        const Outcome outcome = Run(arguments, PlayingToFiles());
        EXPECT_TRUE(FailedWithOneLine(outcome, c.words)) << arguments.join(u' ').toStdString();
        EXPECT_TRUE(LogLines().isEmpty()) << "nothing was sent";
    }
}

// The clicks come with the messages of their steps, after the song's own, which stay as they are.
TEST_F(CommandLineTest, PlayWithTheMetronomeClicksOnTheBeatsBesideTheSong) {
    Song song;
    PutNote(song, 0, 67, 0, 1, 0);
    PutNote(song, 0, 64, 5, 5, 5);
    song.Tempo = 300;
    const QString project = WriteSong(QStringLiteral("clicks.mia"), song);

    const Outcome outcome =
        Run({QStringLiteral("--play"), project, QStringLiteral("--metronome")}, PlayingToFiles());

    EXPECT_TRUE(ExitedWith(outcome, 0));
    EXPECT_TRUE(outcome.err.isEmpty()) << outcome.err.toStdString();
    EXPECT_EQ(BytesOf(ParseLog(LogLines())),
              (QStringList{// step 0, a bar's first beat
                           "B0 00 00", "B0 20 00", "C0 00", "90 3C 7F", "99 4C 64",
                           // step 1
                           "89 4C 00",
                           // step 2
                           "80 3C 00",
                           // step 4, a beat
                           "99 4D 64",
                           // step 5
                           "B0 00 00", "B0 20 00", "C0 05", "90 3F 7F", "89 4D 00",
                           // the end
                           "80 3F 00"}));
}

// --swing stands in for the song's swing: at 75 % and 60 beats per minute an odd step comes 125 ms
// late, 375 ms after the even step before it and 125 ms before the next; at 50 % every step is
// 250 ms from the next. The bounds leave room for a busy machine's late wake-ups.
TEST_F(CommandLineTest, PlayWithSwingTakesItInPlaceOfTheSongs) {
    const struct {
        int songSwing;
        const char* argument;
        double oddGapMs; // from an even step to the odd one after it
    } cases[] = {{50, "75", 375}, {75, "50", 250}};
    for (const auto& c : cases) {
        Song song;
        song.Tempo = 60;
        song.Swing = c.songSwing;
        for (int s = 0; s < 8; ++s) {
            PutNote(song, 0, 67 - s % 2, s, s, 0);
        }
        QFile::remove(LogPath());
        const QString project = WriteSong(QStringLiteral("swing.mia"), song);
        const Outcome outcome = Run({QStringLiteral("--play"), project, QStringLiteral("--swing"),
                                     QString::fromLatin1(c.argument)},
                                    PlayingToFiles());
        EXPECT_TRUE(ExitedWith(outcome, 0));
        std::vector<double> noteOns;
        for (const LogLine& line : ParseLog(LogLines())) {
            if (line.bytes.startsWith(QStringLiteral("90 "))) {
                noteOns.push_back(line.ms);
            }
        }
        ASSERT_EQ(noteOns.size(), 8u) << c.argument;
        std::vector<double> oddGaps;
        std::vector<double> evenGaps;
        for (std::size_t k = 1; k < noteOns.size(); ++k) {
            (k % 2 == 1 ? oddGaps : evenGaps).push_back(noteOns[k] - noteOns[k - 1]);
        }
        for (std::vector<double>* gaps : {&oddGaps, &evenGaps}) {
            std::sort(gaps->begin(), gaps->end());
        }
        EXPECT_NEAR(oddGaps[oddGaps.size() / 2], c.oddGapMs, 60.0) << "--swing " << c.argument;
        EXPECT_NEAR(evenGaps[evenGaps.size() / 2], 500.0 - c.oddGapMs, 60.0)
            << "--swing " << c.argument;
    }
}

TEST_F(CommandLineTest, PlayRefusesASwingOutsideItsRangeAndATwiceGivenMetronome) {
    Song song;
    PutNote(song, 0, 67, 0, 1, 0);
    const QString project = WriteSong(QStringLiteral("song.mia"), song);
    const struct {
        QStringList options;
        QStringList words;
    } cases[] = {
        {{"--swing", "80"}, {"--swing", "50 to 75", "\"80\""}},
        {{"--swing", "49"}, {"--swing", "\"49\""}},
        {{"--swing"}, {"--swing", "a number"}},
        {{"--metronome", "--metronome"}, {"--metronome is given twice"}},
    };
    for (const auto& c : cases) {
        QFile::remove(LogPath());
        const QStringList arguments = QStringList{QStringLiteral("--play"), project} + c.options;
        const Outcome outcome = Run(arguments, PlayingToFiles());
        EXPECT_TRUE(FailedWithOneLine(outcome, c.words)) << arguments.join(u' ').toStdString();
        EXPECT_TRUE(LogLines().isEmpty()) << "nothing was sent";
    }
}

} // namespace

void CommandLineTest::PlayUntilSignal(int signal) {
    QFile::remove(LogPath());
    Song song;
    song.Tempo = 20; // 750 ms a step
    PutNote(song, 0, 60, 0, 999, 0);
    PutNote(song, 2, 50, 0, 999, 150);
    for (int s = 0; s + 1 < 1000; s += 2) {
        PutNote(song, 4, 70 + s % 5, s, s + 1, 20);
    }
    const QString project = WriteSong(QStringLiteral("long.mia"), song);

    QProcess process;
    Start(process, {QStringLiteral("--play"), project}, PlayingToFiles());
    const bool sounding = QTest::qWaitFor(
        [this] {
            return LogLines().filter(QRegularExpression(QStringLiteral(" 9. .. 7F$"))).size() >= 3;
        },
        WaitMs);
    ::kill(static_cast<pid_t>(process.processId()), signal);
    const Outcome outcome = Finish(process);

    ASSERT_TRUE(sounding) << "no note-ons in the log";
    EXPECT_TRUE(ExitedWith(outcome, 0));
    const std::vector<LogLine> lines = ParseLog(LogLines());
    std::map<QString, int> open; // "9c kk" -> note-ons not yet switched off
    for (const LogLine& line : lines) {
        const QStringList bytes = line.bytes.split(u' ');
        const QString note = bytes[0].mid(1) + u' ' + bytes[1];
        if (bytes[0].startsWith(u'9') && bytes[2] != QStringLiteral("00")) {
            ++open[note];
        } else if (bytes[0].startsWith(u'8') || bytes[0].startsWith(u'9')) {
            open[note] = 0;
        }
    }
    for (const auto& [note, count] : open) {
        EXPECT_EQ(count, 0) << "still sounding: " << note.toStdString();
    }
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().bytes.startsWith(u'8')) << lines.back().bytes.toStdString();
    EXPECT_LT(lines.size(), 200u) << "play went on after the interrupt";
}

namespace {

TEST_F(CommandLineTest, InterruptedPlayEndsEveryNoteAndExitsCleanly) {
    for (const int signal : {SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        PlayUntilSignal(signal);
    }
}

TEST_F(CommandLineTest, PlayRefusesAMissingSongAndAnUnusableDevice) {
    Song song;
    PutNote(song, 0, 67, 0, 1, 0);
    const QString project = WriteSong(QStringLiteral("song.mia"), song);
    const QString missing = Path(QStringLiteral("missing.mia"));
    struct Case {
        QStringList arguments;
        QStringList words;
    };
    const Case cases[] = {
        {{QStringLiteral("--play"), missing}, {missing, QStringLiteral("No such file")}},
        {{QStringLiteral("--play"), project, QStringLiteral("--device"), QStringLiteral("99")},
         {QStringLiteral("no MIDI device 99")}},
        {{QStringLiteral("--play"), project, QStringLiteral("--device"), QStringLiteral("abc")},
         {QStringLiteral("--device"), QStringLiteral("abc")}},
        {{QStringLiteral("--play"), project, QStringLiteral("--device"), QStringLiteral("-1")},
         {QStringLiteral("--device"), QStringLiteral("-1")}},
        {{QStringLiteral("--play"), project, QStringLiteral("--device"), QStringLiteral("1x")},
         {QStringLiteral("--device"), QStringLiteral("1x")}},
        {{QStringLiteral("--play"), project, QStringLiteral("--device"), QString()},
         {QStringLiteral("--device")}},
        {{QStringLiteral("--play"), project, QStringLiteral("--device"),
          QStringLiteral("99999999999999999999")},
         {QStringLiteral("--device")}},
    };
    for (const Case& c : cases) {
        QFile::remove(LogPath());
        const Outcome outcome = Run(c.arguments, PlayingToFiles());
        EXPECT_TRUE(FailedWithOneLine(outcome, c.words)) << c.arguments.join(u' ').toStdString();
        EXPECT_TRUE(LogLines().isEmpty()) << "nothing was sent";
    }
}

// --- The window

// The window started with a project path, quoted as some launchers pass it or as the shell
// leaves it, and ended by a signal: the log shows the start-up's set-up of track 0 and then the
// opened song's instrument, and the program ends by itself, with status 0.
TEST_F(CommandLineTest, TheWindowLogsItsStartUpAndEndsCleanlyOnASignal) {
    Song song;
    PutNote(song, 0, 67, 0, 3, 5);
    song.TrackInst = {5, 0, 0, 0, 0, 0, 0, 0};
    const QString project = WriteSong(QStringLiteral("opened at start.mia"), song);
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("runtime")));
    QFile::setPermissions(Path(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    struct Case {
        int signal;
        QString argument;
    };
    const Case cases[] = {{SIGTERM, u'"' + project + u'"'}, {SIGINT, project}};
    for (const auto& [signal, argument] : cases) {
        QFile::remove(LogPath());
        QProcessEnvironment env = PlayingToFiles();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Path(QStringLiteral("runtime")));
        QProcess process;
        Start(process, {argument}, env);
        const bool opened = QTest::qWaitFor(
            [this] { return LogLines().filter(QStringLiteral(" C0 05")).size() == 1; }, WaitMs);
        ::kill(static_cast<pid_t>(process.processId()), signal);
        const Outcome outcome = Finish(process);

        ASSERT_TRUE(opened) << "the project's instrument never went out";
        EXPECT_TRUE(ExitedWith(outcome, 0)) << signal;
        const QStringList bytes = BytesOf(ParseLog(LogLines()));
        EXPECT_EQ(bytes, (QStringList{QStringLiteral("B0 00 00"), QStringLiteral("B0 20 00"),
                                      QStringLiteral("C0 00"), QStringLiteral("B0 00 00"),
                                      QStringLiteral("B0 20 00"), QStringLiteral("C0 05")}))
            << signal;
    }
}

} // namespace
} // namespace tolvane::command_line
