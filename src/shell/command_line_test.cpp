// The program as a user starts it from a terminal: its options, its exit status and what it
// writes, and the MIDI monitor log of a song played and of the window's start-up.

#include "files/midi_export.h"
#include "files/project_file.h"
#include "test_support/note_fixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {
namespace {

using testing_notes::PutNote;

const QString Program = QStringLiteral(TOLVANE_PROGRAM);
constexpr int WaitMs = 120000;

struct Outcome {
    bool finished = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;
    QString out;
    QString err;
};

QStringList Lines(const QString& text) {
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void WriteBytes(const QString& path, const std::string& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes.data(), static_cast<qint64>(bytes.size())),
              static_cast<qint64>(bytes.size()));
}

std::optional<std::string> ReadBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll().toStdString();
}

class CommandLineTest : public testing::Test {
protected:
    QString Path(const QString& name) const { return folder.filePath(name); }

    QString WriteSong(const QString& name, const Song& song) {
        const QString path = Path(name);
        WriteBytes(path, FormatProject(song));
        return path;
    }

    // The environment of a terminal without any display: a command that tried to open a window
    // would fail. Sound goes to a file, and nothing is written to the user's folders.
    QProcessEnvironment Terminal() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name :
             {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "TOLVANE_MIDI_LOG",
              "TOLVANE_AUDIO_DRIVER", "TOLVANE_AUDIO_FILE"}) {
            env.remove(QLatin1String(name));
        }
        env.insert(QStringLiteral("HOME"), Path(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), Path(QStringLiteral("home/.config")));
        return env;
    }

    QProcessEnvironment PlayingToFiles() const {
        QProcessEnvironment env = Terminal();
        env.insert(QStringLiteral("TOLVANE_AUDIO_DRIVER"), QStringLiteral("file"));
        env.insert(QStringLiteral("TOLVANE_AUDIO_FILE"), Path(QStringLiteral("sound.wav")));
        env.insert(QStringLiteral("TOLVANE_MIDI_LOG"), LogPath());
        return env;
    }

    QString LogPath() const { return Path(QStringLiteral("midi.log")); }
    QStringList LogLines() const {
        const std::optional<std::string> text = ReadBytes(LogPath());
        return text ? Lines(QString::fromStdString(*text)) : QStringList{};
    }

    void Start(QProcess& process, const QStringList& arguments, const QProcessEnvironment& env) {
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(folder.path());
        process.start(Program, arguments);
        ASSERT_TRUE(process.waitForStarted(WaitMs)) << process.errorString().toStdString();
    }

    static Outcome Finish(QProcess& process) {
        Outcome outcome;
        outcome.finished = process.waitForFinished(WaitMs);
        outcome.status = process.exitStatus();
        outcome.exitCode = process.exitCode();
        outcome.out = QString::fromLocal8Bit(process.readAllStandardOutput());
        outcome.err = QString::fromLocal8Bit(process.readAllStandardError());
        return outcome;
    }

    // Plays a long song headless until `signal` comes; every note must end and the exit be clean.
    void PlayUntilSignal(int signal);

    Outcome Run(const QStringList& arguments, std::optional<QProcessEnvironment> env = {}) {
        QProcess process;
        Start(process, arguments, env ? *env : Terminal());
        return Finish(process);
    }

    QTemporaryDir folder;
};

// Exits normally with this code.
testing::AssertionResult ExitedWith(const Outcome& outcome, int code) {
    if (!outcome.finished) {
        return testing::AssertionFailure() << "did not finish";
    }
    if (outcome.status != QProcess::NormalExit) {
        return testing::AssertionFailure()
               << "crashed or was killed; stderr: " << outcome.err.toStdString();
    }
    if (outcome.exitCode != code) {
        return testing::AssertionFailure()
               << "exit " << outcome.exitCode << ", stderr: " << outcome.err.toStdString();
    }
    return testing::AssertionSuccess();
}

// Ends with a failure status and exactly one line on standard error that holds every one of
// `words`.
testing::AssertionResult FailedWithOneLine(const Outcome& outcome, const QStringList& words) {
    if (!outcome.finished || outcome.status != QProcess::NormalExit || outcome.exitCode == 0) {
        return testing::AssertionFailure()
               << "exit " << outcome.exitCode << ", stderr: " << outcome.err.toStdString();
    }
    const QStringList lines = Lines(outcome.err);
    if (lines.size() != 1) {
        return testing::AssertionFailure() << lines.size() << " lines on stderr:\n"
                                           << outcome.err.toStdString();
    }
    for (const QString& word : words) {
        if (!lines.front().contains(word)) {
            return testing::AssertionFailure()
                   << "\"" << word.toStdString() << "\" not in: " << lines.front().toStdString();
        }
    }
    return testing::AssertionSuccess();
}

// The libraries a command's process maps, as the dynamic loader reports them.
QStringList MappedLibraries(const QString& loaderLog) {
    QStringList libraries;
    for (const QString& line : loaderLog.split(QLatin1Char('\n'))) {
        const qsizetype at = line.indexOf(QStringLiteral("calling init: "));
        if (at >= 0) {
            libraries << line.mid(at + 14).section(QLatin1Char('/'), -1);
        }
    }
    return libraries;
}

// The file commands need the file and song code alone: no window, X11 or synthesizer library is
// mapped for them. Play maps the synthesizer but nothing of the window.
TEST_F(CommandLineTest, HeadlessCommandsMapOnlyTheLibrariesTheyUse) {
    Song song;
    PutNote(song, 0, 60, 0, 1, 0);
    const QString project = WriteSong(QStringLiteral("song.mia"), song);
    const QString midi = Path(QStringLiteral("song.mid"));
    const QStringList window = {QStringLiteral("libQt6Gui"), QStringLiteral("libQt6Widgets"),
                                QStringLiteral("libQt6Svg"), QStringLiteral("libQt6Core")};
    const QStringList sound = {QStringLiteral("libfluidsynth"), QStringLiteral("librtmidi"),
                               QStringLiteral("libasound"), QStringLiteral("libX11"),
                               QStringLiteral("libxcb")};
    const struct {
        QStringList arguments;
        QStringList forbidden;
    } cases[] = {
        {{QStringLiteral("--version")}, window + sound},
        {{QStringLiteral("--export-midi"), midi, project}, window + sound},
        {{QStringLiteral("--import-midi"), midi, Path(QStringLiteral("back.mia"))}, window + sound},
        {{QStringLiteral("--play"), project}, window},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        QProcessEnvironment env = PlayingToFiles();
        env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("libs"));
        const Outcome outcome = Run(c.arguments, env);
        ASSERT_TRUE(ExitedWith(outcome, 0)) << outcome.err.toStdString();
        const QStringList mapped = MappedLibraries(outcome.err);
        EXPECT_FALSE(mapped.isEmpty()) << "the loader's log is read";
        for (const QString& library : mapped) {
            for (const QString& name : c.forbidden) {
                EXPECT_FALSE(library.startsWith(name)) << library.toStdString();
            }
        }
    }
    EXPECT_TRUE(MappedLibraries(Run({QStringLiteral("--play"), project},
                                    [&] {
                                        QProcessEnvironment env = PlayingToFiles();
                                        env.insert(QStringLiteral("LD_DEBUG"),
                                                   QStringLiteral("libs"));
                                        return env;
                                    }())
                                    .err)
                    .join(QLatin1Char(' '))
                    .contains(QStringLiteral("libfluidsynth")))
        << "play loads the synthesizer";
}

TEST_F(CommandLineTest, HelpAndVersion) {
    const Outcome help = Run({QStringLiteral("--help")});
    EXPECT_TRUE(ExitedWith(help, 0));
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: tolvane-corlune")))
        << help.out.toStdString();
    for (const char* option : {"--export-midi", "--import-midi", "--export-audio", "--rate",
                               "--play", "--device", "--version"}) {
        EXPECT_TRUE(help.out.contains(QLatin1String(option))) << option;
    }
    // Every audio driver the README lists, and the order of the automatic choice.
    EXPECT_TRUE(help.out.contains(
        QStringLiteral("TOLVANE_AUDIO_DRIVER (a FluidSynth audio\ndriver: pipewire, pulseaudio, "
                       "alsa, jack, oss or file; unset: pipewire, pulseaudio, alsa,\noss, the "
                       "first that opens)")))
        << help.out.toStdString();
    EXPECT_TRUE(help.err.isEmpty());

    const Outcome version = Run({QStringLiteral("--version")});
    EXPECT_TRUE(ExitedWith(version, 0));
    EXPECT_EQ(version.out, QStringLiteral("Tolvane Corlune Pro 1.20\n"));
    EXPECT_TRUE(version.err.isEmpty());
}

TEST_F(CommandLineTest, AnUnknownOptionOrAWrongCountGivesTheUsage) {
    const QStringList cases[] = {
        {QStringLiteral("--bogus")},
        {QStringLiteral("--export-midi"), QStringLiteral("out.mid")},
        {QStringLiteral("--export-midi"), QStringLiteral("a"), QStringLiteral("b"),
         QStringLiteral("c")},
        {QStringLiteral("--import-midi"), QStringLiteral("in.mid")},
        {QStringLiteral("--play")},
        {QStringLiteral("--play"), QStringLiteral("a.mia"), QStringLiteral("--loud"),
         QStringLiteral("1")},
    };
    for (const QStringList& arguments : cases) {
        const Outcome outcome = Run(arguments);
        EXPECT_TRUE(outcome.finished && outcome.status == QProcess::NormalExit &&
                    outcome.exitCode != 0)
            << arguments.join(u' ').toStdString();
        EXPECT_TRUE(outcome.err.contains(QStringLiteral("Usage: tolvane-corlune")))
            << outcome.err.toStdString();
        EXPECT_TRUE(outcome.out.isEmpty());
    }
    EXPECT_TRUE(Run({QStringLiteral("--bogus")}).err.contains(QStringLiteral("--bogus")));
}

Song ExportSong() {
    Song song;
    PutNote(song, 0, 67, 0, 3, 0);
    PutNote(song, 0, 60, 4, 9, 41);
    PutNote(song, 1, 10, 4, 5, 129);
    PutNote(song, 3, 20, 990, 1000, 100);
    song.TrackInst = {0, 129, 0, 100, 0, 0, 0, 0};
    song.Tempo = 97;
    return song;
}

TEST_F(CommandLineTest, ExportMidiWritesTheSongsMidiFileWithoutAWindow) {
    const Song song = ExportSong();
    const QString project = WriteSong(QStringLiteral("song.mia"), song);
    const QString out = Path(QStringLiteral("out.mid"));
    WriteBytes(out, std::string(100000, 'x')); // a larger file is replaced whole

    const Outcome outcome = Run({QStringLiteral("--export-midi"), out, project});

    EXPECT_TRUE(ExitedWith(outcome, 0));
    EXPECT_TRUE(outcome.out.isEmpty());
    EXPECT_TRUE(outcome.err.isEmpty()) << outcome.err.toStdString();
    const std::vector<std::uint8_t> image = BuildMidiFile(song, TrackSet{});
    EXPECT_EQ(ReadBytes(out), std::string(image.begin(), image.end()));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("out.mid"), QStringLiteral("song.mia")}));
}

TEST_F(CommandLineTest, AFailedExportSaysWhyInOneLineAndKeepsTheOldFile) {
    const QString project = WriteSong(QStringLiteral("song.mia"), ExportSong());
    const QString damaged = Path(QStringLiteral("damaged.mia"));
    WriteBytes(damaged, "-1\r\n0\r\n-1\r\n");
    const QString missing = Path(QStringLiteral("missing.mia"));
    const QString out = Path(QStringLiteral("old.mid"));
    const std::string old = "the old file";
    WriteBytes(out, old);
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("taken.mid/inside")));
    const QString taken = Path(QStringLiteral("taken.mid"));
    const QString noFolder = Path(QStringLiteral("no folder/out.mid"));

    struct Case {
        QString out;
        QString song;
        QStringList words;
    };
    const Case cases[] = {
        {out, missing, {missing, QStringLiteral("No such file")}},
        {out, damaged, {damaged, QStringLiteral("3 lines")}},
        {out, Path(QString()), {Path(QString())}},
        {noFolder, project, {noFolder, QStringLiteral("No such file")}},
        {taken, project, {taken, QStringLiteral("directory")}},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Run({QStringLiteral("--export-midi"), c.out, c.song});
        EXPECT_TRUE(FailedWithOneLine(outcome, c.words))
            << c.out.toStdString() << " " << c.song.toStdString();
        EXPECT_EQ(ReadBytes(out), old);
    }
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("taken.mid/inside"))).isDir());
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("no folder"))));
}

// --- MIDI import without a window

TEST_F(CommandLineTest, ImportMidiWritesTheProjectAndPrintsTheReport) {
    // The export of a song: it comes back whole, so the report is one line.
    std::vector<std::uint8_t> image = BuildMidiFile(ExportSong(), TrackSet{});
    const QString in = Path(QStringLiteral("in.mid"));
    WriteBytes(in, std::string(image.begin(), image.end()));
    const QString out = Path(QStringLiteral("out.mia"));
    WriteBytes(out, std::string(100000, 'x')); // a larger file is replaced whole

    const Outcome outcome = Run({QStringLiteral("--import-midi"), in, out});

    EXPECT_TRUE(ExitedWith(outcome, 0));
    EXPECT_EQ(outcome.out, QStringLiteral("Imported 4 of 4 notes on 3 tracks at 97 BPM.\n"));
    EXPECT_TRUE(outcome.err.isEmpty()) << outcome.err.toStdString();
    const std::optional<std::string> project = ReadBytes(out);
    ASSERT_TRUE(project);
    const LoadResult loaded = ParseProject(*project, DefaultTempo);
    ASSERT_TRUE(loaded.song);
    EXPECT_TRUE(BuildMidiFile(*loaded.song, TrackSet{}) == image);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("in.mid"), QStringLiteral("out.mia")}));
}

TEST_F(CommandLineTest, AFailedImportSaysWhyInOneLineAndKeepsTheOldFile) {
    const QString lying = Path(QStringLiteral("lying.mid"));
    WriteBytes(lying, std::string("MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\x09", 22));
    const QString good = Path(QStringLiteral("good.mid"));
    const std::vector<std::uint8_t> image = BuildMidiFile(ExportSong(), TrackSet{});
    WriteBytes(good, std::string(image.begin(), image.end()));
    const QString out = Path(QStringLiteral("old.mia"));
    const std::string old = "the old file";
    WriteBytes(out, old);
    const QString noFolder = Path(QStringLiteral("no folder/out.mia"));

    struct Case {
        QString in;
        QString out;
        QStringList words;
    };
    const Case cases[] = {
        {Path(QStringLiteral("missing.mid")), out, {QStringLiteral("No such file")}},
        {lying, out, {lying, QStringLiteral("byte 14")}},
        {good, noFolder, {noFolder, QStringLiteral("No such file")}},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Run({QStringLiteral("--import-midi"), c.in, c.out});
        EXPECT_TRUE(FailedWithOneLine(outcome, c.words)) << c.in.toStdString();
        EXPECT_TRUE(outcome.out.isEmpty());
        EXPECT_EQ(ReadBytes(out), old);
    }
}

// The audio export without a window: the file, one summary line, and a failure's one line that
// leaves the old file. The render itself is tested with the audio layer.
TEST_F(CommandLineTest, ExportAudioWritesTheFileAndSumsItUp) {
    Song song;
    song.Tempo = 300;
    PutNote(song, 0, 60, 0, 3, 0);
    const QString project = WriteSong(QStringLiteral("song.mia"), song);
    const QString out = Path(QStringLiteral("song.flac"));

    const Outcome outcome = Run({QStringLiteral("--export-audio"), out, project,
                                 QStringLiteral("--rate"), QStringLiteral("48000")});

    EXPECT_TRUE(ExitedWith(outcome, 0));
    EXPECT_TRUE(outcome.err.isEmpty()) << outcome.err.toStdString();
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^.*song\\.flac: 0:0\\d\\.\\d\\d at 48000 Hz, "
                                          "peak -1\\.0 dBFS, gain \\+\\d+\\.\\d dB, rendered in "
                                          "\\d+\\.\\d\\d s \\(\\d+\\.\\d x real time\\)\n$"))
            .match(outcome.out)
            .hasMatch())
        << outcome.out.toStdString();
    const std::optional<std::string> bytes = ReadBytes(out);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(bytes->substr(0, 4), "fLaC");

    const QString old = Path(QStringLiteral("old.wav"));
    WriteBytes(old, "the old file");
    const Outcome failed =
        Run({QStringLiteral("--export-audio"), old, Path(QStringLiteral("missing.mia"))});
    EXPECT_TRUE(
        FailedWithOneLine(failed, {QStringLiteral("missing.mia"), QStringLiteral("No such file")}));
    EXPECT_EQ(ReadBytes(old), "the old file");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("old.wav"), QStringLiteral("song.flac"),
                           QStringLiteral("song.mia")}));
}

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

TEST_F(CommandLineTest, InterruptedPlayEndsEveryNoteAndExitsCleanly) {
    for (const int signal : {SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        PlayUntilSignal(signal);
    }
}

void CommandLineTest::PlayUntilSignal(int signal) {
    QFile::remove(LogPath());
    Song song;
    song.Tempo = 20; // a second a step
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
} // namespace tolvane
