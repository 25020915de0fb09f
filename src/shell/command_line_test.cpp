// The program's file commands and options as a user gives them in a terminal: its exit status,
// what it writes, and the libraries it maps without a window.

#include "files/midi_export.h"
#include "shell/command_line_fixture.h"

#include <QDir>
#include <QRegularExpression>

#include <string>

namespace tolvane::command_line {
namespace {

// The libraries a command's process maps, as the dynamic loader reports them.
QStringList MappedLibraries(const QString& loaderLog) {
    QStringList libraries;
    for (const QString& line : loaderLog.split(QLatin1Char('\n'))) {
        // The loader's log marks each library whose initializer runs with "calling init: " and its
        // path; 14 is the length of that marker, and the last section after '/' keeps the file
        // name alone, so "/usr/lib/libfoo.so.1" becomes "libfoo.so.1".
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
    // Each command runs with LD_DEBUG=libs, so its stderr carries the loader's log, which
    // MappedLibraries reads; a library counts as mapped only if the log shows its initializer
    // being called.
    Song song;
    PutNote(song, 0, 60, 0, 1, 0);
    const QString project = WriteSong(QStringLiteral("song.mia"), song);
    const QString midi = Path(QStringLiteral("song.mid"));
    // libQt6Core is in this list too, so the headless commands must run without any Qt library,
    // not just without the widget ones.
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
        // An empty list would mean the log was never read, and then every forbidden check would
        // pass without testing anything.
        EXPECT_FALSE(mapped.isEmpty()) << "the loader's log is read";
        for (const QString& library : mapped) {
            for (const QString& name : c.forbidden) {
                // The check is a prefix match, so a versioned name such as "libasound.so.2" is
                // caught by "libasound".
                EXPECT_FALSE(library.startsWith(name)) << library.toStdString();
            }
        }
    }
    // This second run of --play checks the other direction: the synthesizer library must show up
    // in the loader's log.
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
    // Help goes to stdout with status 0 and must name every file and play option; stderr stays
    // empty.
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

    // The version line is compared whole, including its trailing newline.
    const Outcome version = Run({QStringLiteral("--version")});
    EXPECT_TRUE(ExitedWith(version, 0));
    EXPECT_EQ(version.out, QStringLiteral("Tolvane Corlune Pro 1.20\n"));
    EXPECT_TRUE(version.err.isEmpty());
}

TEST_F(CommandLineTest, AnUnknownOptionOrAWrongCountGivesTheUsage) {
    // The cases cover an unknown option, too few and too many arguments for a command, --play with
    // no song, and an unknown option after a song.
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
        // A usage error is a normal exit with a nonzero status, not a crash; the usage text goes
        // to stderr and nothing goes to stdout.
        EXPECT_TRUE(outcome.finished && outcome.status == QProcess::NormalExit &&
                    outcome.exitCode != 0)
            << arguments.join(u' ').toStdString();
        EXPECT_TRUE(outcome.err.contains(QStringLiteral("Usage: tolvane-corlune")))
            << outcome.err.toStdString();
        EXPECT_TRUE(outcome.out.isEmpty());
    }
    // The message also repeats the unknown option itself.
    EXPECT_TRUE(Run({QStringLiteral("--bogus")}).err.contains(QStringLiteral("--bogus")));
}

// Four notes on tracks 0, 1 and 3 at tempo 97, the last one running to step 1000; the import test
// expects its report to count back these four notes, three tracks and 97 BPM.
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
    // The expected bytes are built in this process from the same song with an empty TrackSet, so
    // the command's output must match the library's export exactly.
    const std::vector<std::uint8_t> image = BuildMidiFile(song, TrackSet{});
    EXPECT_EQ(ReadBytes(out), std::string(image.begin(), image.end()));
    // Only these two files may remain, so the export leaves no copy of out.mid behind.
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
    // The cases are a missing song, a damaged project, an empty song path, an output in a folder
    // that does not exist, and an output that is a directory. Each must fail with a single line
    // naming the path and the reason.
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
        // old.mid is checked after every case, including those that write elsewhere, so a failed
        // export never touches another file.
        EXPECT_EQ(ReadBytes(out), old);
    }
    // The directory in the way keeps its contents, and the missing folder is not created.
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
    // The project is parsed back and exported again; getting the same MIDI bytes shows that the
    // import kept every note.
    const LoadResult loaded = ParseProject(*project, DefaultTempo);
    ASSERT_TRUE(loaded.song);
    EXPECT_TRUE(BuildMidiFile(*loaded.song, TrackSet{}) == image);
    // The larger old out.mia was replaced, and no copy of it is left.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("in.mid"), QStringLiteral("out.mia")}));
}

TEST_F(CommandLineTest, AFailedImportSaysWhyInOneLineAndKeepsTheOldFile) {
    const QString lying = Path(QStringLiteral("lying.mid"));
    // This file's content must be refused with a message that names byte 14.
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
    // A missing input, a file that cannot be parsed, and an output folder that does not exist must
    // each fail before old.mia is touched, and with nothing printed on stdout.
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

// --from-bar N imports from bar N; a bar that is no whole number from 1 is refused in one line.
TEST_F(CommandLineTest, ImportMidiFromABar) {
    const std::vector<std::uint8_t> image = BuildMidiFile(ExportSong(), TrackSet{});
    const QString in = Path(QStringLiteral("in.mid"));
    WriteBytes(in, std::string(image.begin(), image.end()));
    const QString out = Path(QStringLiteral("out.mia"));

    // A successful import from a bar reports the bar at the end of its summary line.
    const Outcome outcome = Run({QStringLiteral("--import-midi"), in, out,
                                 QStringLiteral("--from-bar"), QStringLiteral("2")});
    EXPECT_TRUE(ExitedWith(outcome, 0));
    EXPECT_TRUE(outcome.out.startsWith(QStringLiteral("Imported ")) &&
                outcome.out.contains(QStringLiteral(" from bar 2.\n")))
        << outcome.out.toStdString();

    const Outcome refused = Run({QStringLiteral("--import-midi"), in, out,
                                 QStringLiteral("--from-bar"), QStringLiteral("two")});
    // A bar given as a word is refused as a usage error with status 2, which the explicit check
    // pins down.
    EXPECT_TRUE(FailedWithOneLine(refused, {QStringLiteral("--from-bar"), QStringLiteral("two")}));
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.out.isEmpty());
}

// The audio export without a window: the file, one summary line, and a failure's one line that
// leaves the old file. The render itself is tested with the audio layer.
TEST_F(CommandLineTest, ExportAudioWritesTheFileAndSumsItUp) {
    Song song;
    // At tempo 300 with one note over steps 0 to 3, the render lasts only a few seconds, so the
    // summary's length must read 0:0d.dd.
    song.Tempo = 300;
    PutNote(song, 0, 60, 0, 3, 0);
    const QString project = WriteSong(QStringLiteral("song.mia"), song);
    const QString out = Path(QStringLiteral("song.flac"));

    const Outcome outcome = Run({QStringLiteral("--export-audio"), out, project,
                                 QStringLiteral("--rate"), QStringLiteral("48000")});

    EXPECT_TRUE(ExitedWith(outcome, 0));
    EXPECT_TRUE(outcome.err.isEmpty()) << outcome.err.toStdString();
    // The summary must show the rate given with --rate, a peak of -1.0 dBFS reached by a positive
    // gain, and the render time with its speed as a multiple of real time.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^.*song\\.flac: 0:0\\d\\.\\d\\d at 48000 Hz, "
                                          "peak -1\\.0 dBFS, gain \\+\\d+\\.\\d dB, rendered in "
                                          "\\d+\\.\\d\\d s \\(\\d+\\.\\d x real time\\)\n$"))
            .match(outcome.out)
            .hasMatch())
        << outcome.out.toStdString();
    const std::optional<std::string> bytes = ReadBytes(out);
    ASSERT_TRUE(bytes.has_value());
    // A FLAC stream starts with the four bytes "fLaC", so the .flac name chose the encoder.
    EXPECT_EQ(bytes->substr(0, 4), "fLaC");

    const QString old = Path(QStringLiteral("old.wav"));
    WriteBytes(old, "the old file");
    // No --rate is given here; the missing song fails first in any case, and the old file keeps
    // its bytes.
    const Outcome failed =
        Run({QStringLiteral("--export-audio"), old, Path(QStringLiteral("missing.mia"))});
    EXPECT_TRUE(
        FailedWithOneLine(failed, {QStringLiteral("missing.mia"), QStringLiteral("No such file")}));
    EXPECT_EQ(ReadBytes(old), "the old file");
    // Only these three files remain, so neither the failed export nor the successful one left a
    // copy behind.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("old.wav"), QStringLiteral("song.flac"),
                           QStringLiteral("song.mia")}));
}

} // namespace
} // namespace tolvane::command_line
