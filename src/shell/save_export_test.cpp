// The File menu of the window: Save, Save as and the MIDI export, and the project named on the
// command line.

#include "shell/file_commands_fixture.h"

namespace tolvane::file_commands {
namespace {

// No file name is queued in test.dialogs.fileNames, so the Save as dialog that Save opens for a
// song with no path comes back empty, as a cancel.
TEST_F(FileCommandsTest, SaveOfAnUntitledSongAsksForANameAndACancelWritesNothing) {
    window.Menu().mSave->trigger();

    EXPECT_EQ(test.dialogs.fileDialogTitles,
              QStringList{QStringLiteral("Save Tolvane Corlune Project as")});
    EXPECT_EQ(test.dialogs.fileDialogFilters,
              QStringList{QStringLiteral("Tolvane Corlune Project (*.mia)")});
    // A cancelled Save leaves the song without a path, the title bare and no project file in the
    // folder.
    EXPECT_TRUE(window.SongPath().isEmpty());
    EXPECT_EQ(window.windowTitle(), AppTitle);
    EXPECT_TRUE(QDir(test.folder.path()).entryList({QStringLiteral("*.mia")}).isEmpty());
}

// The extension is added unless the chosen name already ends in lower-case .mia: song.MIA is
// written as song.MIA.mia, and tune.mid as tune.mid.mia.
TEST_F(FileCommandsTest, SaveAsAddsTheExtensionByTheExactRule) {
    struct Case {
        const char* chosen;
        const char* written;
    };
    const Case cases[] = {{"song", "song.mia"},
                          {"song.mia", "song.mia"},
                          {"song.MIA", "song.MIA.mia"},
                          {"tune.mid", "tune.mid.mia"}};
    Open(SaveSample(QStringLiteral("sample.mia")));
    // One window serves all cases, so each Save as moves SongPath on from the previous case's
    // file.
    for (const Case& c : cases) {
        // Queued names are what the next file dialogs answer, one name per dialog.
        test.dialogs.fileNames.push_back(Path(QLatin1String(c.chosen)));
        window.Menu().mSaveAs->trigger();

        const QString written = Path(QLatin1String(c.written));
        EXPECT_EQ(ReadBytes(written), FormatProject(window.CurrentSong())) << c.chosen;
        EXPECT_EQ(window.SongPath(), written) << c.chosen;
        // There is no trailing " *" in the title, so Save as leaves nothing marked unsaved.
        EXPECT_EQ(window.windowTitle(), AppTitle + QStringLiteral(" - ") + written) << c.chosen;
    }
    // Only song.MIA.mia was made, never a file named song.MIA.
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("song.MIA"))));
    EXPECT_TRUE(test.dialogs.messages.isEmpty());
}

TEST_F(FileCommandsTest, AfterSaveAsOrOpenSaveWritesAtOnce) {
    const QString opened = SaveSample(QStringLiteral("opened.mia"));
    struct Case {
        const char* name;
        std::function<void()> nameTheSong;
        QString path;
    };
    const QString savedAs = Path(QStringLiteral("saved.mia"));
    const Case cases[] = {
        {"save as",
         [&] {
             test.dialogs.fileNames.push_back(savedAs);
             window.Menu().mSaveAs->trigger();
         },
         savedAs},
        {"open", [&] { Open(opened); }, opened},
    };
    for (const Case& c : cases) {
        c.nameTheSong();
        // Count of file dialogs before this Save, compared after it to show that Save asked for no
        // name.
        const qsizetype dialogs = test.dialogs.fileDialogTitles.size();
        Bar("HScroll2")->setValue(77); // a change, so the write can be seen
        QTest::mouseClick(Button("TrackSel", 3), Qt::LeftButton);
        window.Menu().mSave->trigger();

        EXPECT_EQ(test.dialogs.fileDialogTitles.size(), dialogs) << c.name << ": a dialog opened";
        EXPECT_EQ(ReadBytes(c.path), FormatProject(window.CurrentSong())) << c.name;
        // Tempo 77 reached the song because the bar's valueChanged runs SongPanel::SetTempo, which
        // is a document change.
        EXPECT_EQ(window.CurrentSong().Tempo, 77) << c.name;
        EXPECT_EQ(window.SongPath(), c.path) << c.name;
        // The title loses its " *" once Save has written the file.
        EXPECT_EQ(window.windowTitle(), AppTitle + QStringLiteral(" - ") + c.path) << c.name;
    }
    EXPECT_TRUE(test.dialogs.messages.isEmpty());
}

TEST_F(FileCommandsTest, AnUnwritableTargetIsReportedAndChangesNoPathAndNoFile) {
    const QString current = Path(QStringLiteral("current.mia"));
    // A first Save as gives the song a path and a file whose bytes the failing attempts must leave
    // alone.
    test.dialogs.fileNames.push_back(current);
    window.Menu().mSaveAs->trigger();
    ASSERT_EQ(window.SongPath(), current);
    // These bytes are read before the tempo change, so an unchanged file proves that no failed
    // attempt wrote over it.
    const std::optional<std::string> currentBytes = ReadBytes(current);
    // folder.mia is a directory with something inside, so a save under that name cannot replace
    // it.
    ASSERT_TRUE(QDir(test.folder.path()).mkpath(QStringLiteral("folder.mia/inside")));
    // An unsaved tempo change keeps the " *" in the title through every failure.
    Bar("HScroll2")->setValue(90);

    struct Case {
        QString chosen;
        QString reason;
    };
    const Case cases[] = {
        {Path(QStringLiteral("no such folder/song.mia")), QStringLiteral("No such file")},
        {Path(QStringLiteral("folder.mia")), QStringLiteral("directory")},
    };
    for (const Case& c : cases) {
        test.dialogs.messages.clear();
        test.dialogs.fileNames.push_back(c.chosen);
        window.Menu().mSaveAs->trigger();

        // Each failure gives exactly one message, naming the chosen path and, in any letter case,
        // the reason.
        ASSERT_EQ(test.dialogs.messages.size(), 1) << c.chosen.toStdString();
        const QString message = test.dialogs.messages.front();
        EXPECT_TRUE(message.contains(c.chosen)) << message.toStdString();
        EXPECT_TRUE(message.contains(c.reason, Qt::CaseInsensitive)) << message.toStdString();
        // A failed Save as keeps the song's earlier path.
        EXPECT_EQ(window.SongPath(), current);
        EXPECT_EQ(window.windowTitle(), AppTitle + QStringLiteral(" - ") + current +
                                            QStringLiteral(" *")) // the tempo is still unsaved
            << c.chosen.toStdString();
        EXPECT_EQ(ReadBytes(current), currentBytes);
    }
    // The directory and its contents survive the attempt.
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("folder.mia/inside"))).isDir());
    EXPECT_EQ(QDir(test.folder.path()).entryList(QDir::Files),
              QStringList{QStringLiteral("current.mia")})
        << "no temporary file left behind";
}

// --- MIDI export

TEST_F(FileCommandsTest, ExportWritesTheMidiFileOfTheVisibleTracksAndKeepsThePaths) {
    const QString opened = SaveSample(QStringLiteral("sample.mia"));
    Open(opened);
    // Hiding tracks 1 and 5 goes through SongPanel::TrackHideClick, which records them in the edit
    // state's Hidden set.
    QTest::mouseClick(Button("TrackHide", 1), Qt::LeftButton);
    QTest::mouseClick(Button("TrackHide", 5), Qt::LeftButton);
    TrackSet hidden;
    hidden.set(1).set(5);
    ASSERT_EQ(window.Edit().Hidden, hidden);
    const std::vector<std::uint8_t> image = BuildMidiFile(window.CurrentSong(), hidden);
    const std::string expected(image.begin(), image.end());
    // Hiding must change the image, or the byte check below could not tell an export of all tracks
    // from an export of only the visible ones.
    ASSERT_NE(image, BuildMidiFile(window.CurrentSong(), TrackSet{}));

    struct Case {
        const char* chosen;
        const char* written;
    };
    // The same rule applies with .mid: tune.MID becomes tune.MID.mid, and song.mia becomes
    // song.mia.mid.
    const Case cases[] = {{"tune", "tune.mid"},
                          {"tune.mid", "tune.mid"},
                          {"tune.MID", "tune.MID.mid"},
                          {"song.mia", "song.mia.mid"}};
    for (const Case& c : cases) {
        test.dialogs.fileNames.push_back(Path(QLatin1String(c.chosen)));
        window.Menu().mExporttoMidi->trigger();

        EXPECT_EQ(test.dialogs.fileDialogTitles.last(), QStringLiteral("Export to MIDI File"));
        EXPECT_EQ(test.dialogs.fileDialogFilters.last(), QStringLiteral("MIDI File (*.mid)"));
        EXPECT_EQ(ReadBytes(Path(QLatin1String(c.written))), expected) << c.chosen;
        // Export neither takes the MIDI path as the song's path nor changes the title, which stays
        // without " *".
        EXPECT_EQ(window.SongPath(), opened);
        EXPECT_EQ(window.windowTitle(), AppTitle + QStringLiteral(" - ") + opened);
    }
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("tune.MID"))));
    EXPECT_TRUE(test.dialogs.messages.isEmpty());

    // A later Save still goes to the project, not to the exported file.
    window.Menu().mSave->trigger();
    // After this Save the project file, not any .mid, holds the current song.
    EXPECT_EQ(ReadBytes(opened), FormatProject(window.CurrentSong()));
}

TEST_F(FileCommandsTest, ExportCancelledWritesNothingAndAFailureIsReported) {
    // With no name queued, the export dialog is cancelled and nothing is written or reported.
    window.Menu().mExporttoMidi->trigger();
    EXPECT_TRUE(QDir(test.folder.path()).entryList({QStringLiteral("*.mid")}).isEmpty());
    EXPECT_TRUE(test.dialogs.messages.isEmpty());

    // A directory named taken.mid stands where the export would write, so the write fails.
    ASSERT_TRUE(QDir(test.folder.path()).mkpath(QStringLiteral("taken.mid")));
    const QString chosen = Path(QStringLiteral("taken.mid"));
    test.dialogs.fileNames.push_back(chosen);
    window.Menu().mExporttoMidi->trigger();

    ASSERT_EQ(test.dialogs.messages.size(), 1);
    EXPECT_TRUE(test.dialogs.messages.front().contains(chosen))
        << test.dialogs.messages.front().toStdString();
    EXPECT_TRUE(
        test.dialogs.messages.front().contains(QStringLiteral("directory"), Qt::CaseInsensitive))
        << test.dialogs.messages.front().toStdString();
    EXPECT_TRUE(QFileInfo(chosen).isDir());
    // The failed export leaves the untitled song without a path.
    EXPECT_TRUE(window.SongPath().isEmpty());
    EXPECT_EQ(window.windowTitle(), AppTitle);
}

// --- The project named on the command line

class CommandLineOpenTest : public testing::Test {
protected:
    // Writes the bytes into the temporary folder, counts a failed write as a test failure, and
    // returns the path.
    QString Write(const QString& name, const std::string& bytes) {
        const QString path = folder.filePath(name);
        EXPECT_TRUE(WriteBytes(path, bytes));
        return path;
    }
    QTemporaryDir folder;
};

TEST_F(CommandLineOpenTest, AnExistingProjectOpensAtStartUp) {
    const Song sample = SampleSong();
    const QString path = Write(QStringLiteral("start.mia"), FormatProject(sample));

    // The project path is passed at start-up, as the command line would pass it.
    TestWindow test(TestWindowOptions::WithProject(path));
    Form1& window = *test.window;

    EXPECT_TRUE(window.CurrentSong() == sample);
    EXPECT_EQ(window.SongPath(), path);
    EXPECT_EQ(window.windowTitle(), AppTitle + QStringLiteral(" - ") + path);
    // The sample's tempo of 200 and the edit track's instrument 3 show on the bar, the label and
    // the combo.
    EXPECT_EQ(window.findChild<QScrollBar*>(QStringLiteral("HScroll2"))->value(), 200);
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("TempoLabel"))->text(),
              QStringLiteral("200"));
    EXPECT_EQ(window.findChild<QComboBox*>(QStringLiteral("Combo1"))->currentIndex(), 3);
    EXPECT_TRUE(test.dialogs.messages.isEmpty());
    const QStringList sent = Hex(test.Synth()->Messages());
    // B0 00 00 and B0 20 00 are the two bank select controllers and C0 is the program change, all
    // on channel 0. Start-up sends program 0 first and ends with the opened song's program 3.
    EXPECT_EQ(sent.mid(0, 3), (QStringList{QStringLiteral("B0 00 00"), QStringLiteral("B0 20 00"),
                                           QStringLiteral("C0 00")}));
    EXPECT_EQ(sent.mid(sent.size() - 3),
              (QStringList{QStringLiteral("B0 00 00"), QStringLiteral("B0 20 00"),
                           QStringLiteral("C0 03")}))
        << "the opened edit track's instrument goes out last";
    EXPECT_FALSE(HasNoteOn(test.Synth()->Messages())) << "start-up auditions nothing";
}

TEST_F(CommandLineOpenTest, AProjectWithValuesReplacedOpensChangedWithAWarning) {
    std::string text = FormatProject(SampleSong());
    // The first two characters of the text become "500", which the warning below counts as one
    // note cell.
    text.replace(0, 2, "500"); // track 0, step 0: a cell outside the encoding
    const QString path = Write(QStringLiteral("foreign.mia"), text);

    TestWindow test(TestWindowOptions::WithProject(path));

    EXPECT_EQ(test.window->SongPath(), path);
    // Replaced values mark the opened song unsaved, though its path is kept.
    EXPECT_TRUE(test.window->Document().Unsaved());
    // Replacements are reported as a warning in its own list, not as an error message.
    ASSERT_EQ(test.dialogs.warnings.size(), 1);
    EXPECT_TRUE(test.dialogs.warnings.front().startsWith(
        QStringLiteral("Some values in \"%1\" were replaced: 1 note cell was").arg(path)))
        << test.dialogs.warnings.front().toStdString();
}

TEST_F(CommandLineOpenTest, AMissingOrDamagedProjectLeavesTheEmptySong) {
    struct Case {
        const char* name;
        QString path;
        bool reported;
    };
    // A missing file starts the empty song silently, while a folder or damaged text each give one
    // message naming the path.
    const Case cases[] = {
        {"missing", folder.filePath(QStringLiteral("missing.mia")), false},
        {"a folder", folder.path(), true},
        {"damaged", Write(QStringLiteral("damaged.mia"), "-1\r\n0\r\n-1\r\n"), true},
    };
    for (const Case& c : cases) {
        TestWindow test(TestWindowOptions::WithProject(c.path));
        Form1& window = *test.window;

        // Each case leaves the default Song, no path and the bare title.
        EXPECT_TRUE(window.CurrentSong() == Song{}) << c.name;
        EXPECT_TRUE(window.SongPath().isEmpty()) << c.name;
        EXPECT_EQ(window.windowTitle(), AppTitle) << c.name;
        if (c.reported) {
            ASSERT_EQ(test.dialogs.messages.size(), 1) << c.name;
            EXPECT_TRUE(test.dialogs.messages.front().contains(c.path))
                << test.dialogs.messages.front().toStdString();
        } else {
            EXPECT_TRUE(test.dialogs.messages.isEmpty()) << c.name;
        }
    }
}

} // namespace
} // namespace tolvane::file_commands
