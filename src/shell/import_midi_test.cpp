// File > Import MIDI File... and a MIDI file named on the command line: the imported song takes the
// place of the one on screen as an untitled song not yet saved, with no history, shown from its
// start; what the import changed, and a refused file's reason, are shown in a message.

#include "files/midi_import.h"
#include "shell/file_commands_fixture.h"
#include "test_support/midi_bytes.h"

namespace tolvane::file_commands {
namespace {

using namespace testing_midi;

// Notes the export and the import carry over unchanged; each track's instrument is that of its
// first note.
Song ImportableSong() {
    // The instrument each track's notes use here matches what the import derives, so the round
    // trip through BuildMidiFile and the import compares equal to this song.
    Song song;
    PutNote(song, 0, 60, 2, 5, 24);
    PutNote(song, 0, 62, 6, 6, 25);
    PutNote(song, 2, 40, 0, 9, 33);
    PutNote(song, 5, 90, 300, 310, 0);
    song.TrackInst = {24, 0, 33, 0, 0, 0, 0, 0};
    // Tempo 200 is what the tempo bar, the tempo label and the "at 200 BPM" report are checked
    // against after the import.
    song.Tempo = 200;
    return song;
}

QString ImportTitle() {
    return QStringLiteral("Import MIDI File");
}

class ImportMidiTest : public FileCommandsTest {
protected:
    // EXPECT rather than ASSERT, so the path is returned even when the write fails and the test
    // goes on to report what the import did with it.
    QString WriteMidi(const QString& name, const Bytes& image) {
        const QString path = Path(name);
        EXPECT_TRUE(WriteBytes(path, std::string(image.begin(), image.end())));
        return path;
    }
    QString WriteMidi(const QString& name, const Song& song) {
        return WriteMidi(name, BuildMidiFile(song, TrackSet{}));
    }

    // The path is queued as the file dialog's answer before the menu item is triggered, because
    // the dialog takes its answer from that queue while the action runs.
    void Import(const QString& path) {
        test.dialogs.fileNames.push_back(path);
        window.Menu().mImportMidi->trigger();
    }
};

TEST_F(ImportMidiTest, AsksWithItsTitleAndTypeAndACancelledDialogChangesNothing) {
    Open(SaveSample(QStringLiteral("sample.mia")));
    const Snapshot before = Take();
    // Cleared so that the check below sees only what the cancelled import itself showed.
    test.dialogs.messages.clear();

    window.Menu().mImportMidi->trigger(); // no answer queued: the dialog hands back "*.mid"

    EXPECT_EQ(test.dialogs.fileDialogTitles.last(), ImportTitle());
    EXPECT_EQ(test.dialogs.fileDialogFilters.last(), QStringLiteral("MIDI File (*.mid *.midi)"));
    EXPECT_TRUE(Take() == before);
    EXPECT_TRUE(test.dialogs.messages.isEmpty());
    EXPECT_FALSE(window.Document().Unsaved());
}

TEST_F(ImportMidiTest, TheImportedSongReplacesTheOneOnScreenUntitledUnsavedWithoutHistory) {
    Open(SaveSample(QStringLiteral("sample.mia")));
    // Each of these steps leaves state the import must reset: a transpose gives undo history, the
    // scroll moves the view away from step 0, and the click sets a non-zero insertion position.
    QTest::mouseClick(Button("TransposeBut", 1), Qt::LeftButton);
    ASSERT_TRUE(window.Menu().mUndo->isEnabled());
    Bar("HScroll1")->setValue(Bar("HScroll1")->value() + 100);
    QTest::mouseClick(Button("FunctionBut", InsertionPositionTool), Qt::LeftButton);
    ClickBoard(5, 3);
    ASSERT_NE(window.Edit().InsertPos, 0);
    test.dialogs.messages.clear();

    Import(WriteMidi(QStringLiteral("song.mid"), ImportableSong()));

    // Four notes on tracks 0, 2 and 5 give the "4 of 4 notes on 3 tracks" in the report below.
    EXPECT_TRUE(window.CurrentSong() == ImportableSong());
    EXPECT_TRUE(window.SongPath().isEmpty());
    EXPECT_EQ(window.windowTitle(), AppTitle + QStringLiteral(" *"));
    EXPECT_TRUE(window.Document().Unsaved());
    EXPECT_FALSE(window.Menu().mUndo->isEnabled());
    // The tempo bar shows the imported song's Tempo, 200.
    EXPECT_EQ(Bar("HScroll2")->value(), 200);
    EXPECT_EQ(Control<QLabel>(QStringLiteral("TempoLabel"))->text(), QStringLiteral("200"));
    // 24 is the imported song's TrackInst[0].
    EXPECT_EQ(Control<QComboBox>(QStringLiteral("Combo1"))->currentIndex(), 24);
    EXPECT_EQ(window.BoardView().View().FirstStep(), 0);
    EXPECT_EQ(window.Edit().InsertPos, 0);
    EXPECT_EQ(test.dialogs.messages,
              QStringList{QStringLiteral("Imported 4 of 4 notes on 3 tracks at 200 BPM.")});

    // With SongPath empty, Save has no file to write to and must ask for a name.
    window.Menu().mSave->trigger();
    EXPECT_EQ(test.dialogs.fileDialogTitles.last(),
              QStringLiteral("Save Tolvane Corlune Project as"))
        << "Save asks for a name";
}

TEST_F(ImportMidiTest, TheReportIsShownWhenTheImportChangedSomething) {
    // A note between two steps, struck softer than 127, after a volume that the track keeps.
    const QString path = WriteMidi(
        QStringLiteral("foreign.mid"),
        MidiFileOf(0, 96,
                   {Track().Controller(0, 0, 7, 90).On(10, 0, 60, 90).Off(86, 0, 60).End()}));

    // The controller event uses number 7, MIDI channel volume, with value 90, which is why
    // Mix[0].Volume is expected to be 90.
    Import(path);

    EXPECT_EQ(test.dialogs.messages,
              QStringList{QStringLiteral("Imported 1 of 1 note on 1 track at 120 BPM.\n"
                                         "Moved to the step grid: 1 note.\n"
                                         "Kept as track volume and pan: 1 controller event.")});
    EXPECT_EQ(window.CurrentSong().NoteGrid[0][0], StartCell(67));
    // The velocity is the note-on's 90, kept as it was struck.
    EXPECT_EQ(window.CurrentSong().VelGrid[0][0], 90);
    EXPECT_EQ(window.CurrentSong().Mix[0].Volume, 90);
    EXPECT_TRUE(window.Document().Unsaved());
}

TEST_F(ImportMidiTest, ARefusedFileIsReportedWithItsReasonAndChangesNothing) {
    const QString good = SaveSample(QStringLiteral("good.mia"));
    Open(good);
    struct Case {
        QString path;
        QString reason;
    };
    // The header takes 14 bytes and the one MTrk chunk takes 8 + 4, so short.mid ends at byte 26
    // while its header announces 3 tracks. In long.mid the chunk starts at byte 14 and claims 9
    // data bytes, but only 4 follow, so the file also ends at byte 26.
    const Case cases[] = {
        {WriteMidi(QStringLiteral("short.mid"),
                   Header(1, 3, 96) + Chunk("MTrk", {0, 0xFF, 0x2F, 0})),
         QStringLiteral("the file ends at byte 26 after 1 of the 3 track chunks its header "
                        "announces")},
        {WriteMidi(QStringLiteral("long.mid"),
                   Header(0, 1, 96) + Bytes{'M', 'T', 'r', 'k', 0, 0, 0, 9, 0, 0xFF, 0x2F, 0}),
         QStringLiteral("the file is damaged at byte 14: the chunk there claims 9 bytes, but the "
                        "file ends at byte 26")},
        {WriteMidi(QStringLiteral("format2.mid"), Header(2, 1, 96) + Chunk("MTrk", {})),
         QStringLiteral("the file is of format 2")},
    };
    for (const Case& c : cases) {
        // Taken inside the loop, so each refused file is compared with the state the previous one
        // left.
        const Snapshot before = Take();
        test.dialogs.messages.clear();

        Import(c.path);

        // Exactly one message is shown, and the reason is checked as a substring after the fixed
        // prefix naming the path.
        ASSERT_EQ(test.dialogs.messages.size(), 1) << c.path.toStdString();
        const QString message = test.dialogs.messages.front();
        EXPECT_TRUE(message.startsWith(QStringLiteral("Could not import \"%1\": ").arg(c.path)))
            << message.toStdString();
        EXPECT_TRUE(message.contains(c.reason)) << message.toStdString();
        EXPECT_TRUE(Take() == before);
        // A refused import keeps the open file's path and leaves it saved.
        EXPECT_EQ(window.SongPath(), good);
        EXPECT_FALSE(window.Document().Unsaved());
    }
}

// --- Named on the command line

class CommandLineImportTest : public testing::Test {
protected:
    // There is no window fixture here: each test builds its own TestWindow with the file as the
    // project to start with.
    QString Write(const QString& name, const Bytes& image) {
        const QString path = folder.filePath(name);
        EXPECT_TRUE(WriteBytes(path, std::string(image.begin(), image.end())));
        return path;
    }
    QTemporaryDir folder;
};

TEST_F(CommandLineImportTest, AMidiFileIsImportedAtStartUp) {
    // The upper-case ".MIDI" name shows that the extension is matched regardless of case.
    for (const char* name : {"start.mid", "START.MIDI"}) {
        const QString path = Write(QLatin1String(name), BuildMidiFile(ImportableSong(), {}));
        TestWindow test(TestWindowOptions::WithProject(path));
        Form1& window = *test.window;

        EXPECT_TRUE(window.CurrentSong() == ImportableSong()) << name;
        EXPECT_TRUE(window.SongPath().isEmpty());
        EXPECT_EQ(window.windowTitle(), AppTitle + QStringLiteral(" *"));
        EXPECT_TRUE(window.Document().Unsaved());
        EXPECT_EQ(window.findChild<QScrollBar*>(QStringLiteral("HScroll2"))->value(), 200);
        // The one message is the import's report.
        EXPECT_EQ(test.dialogs.messages.size(), 1);
    }
}

TEST_F(CommandLineImportTest, AMissingOrDamagedMidiFileLeavesTheEmptySong) {
    const QString missing = folder.filePath(QStringLiteral("missing.mid"));
    // Only the 4-byte chunk ID, so the file cannot be read and its refusal is reported. The
    // missing file is passed over without a message.
    const QString damaged = Write(QStringLiteral("damaged.mid"), {'M', 'T', 'h', 'd'});
    for (const QString& path : {missing, damaged}) {
        TestWindow test(TestWindowOptions::WithProject(path));
        Form1& window = *test.window;

        EXPECT_TRUE(window.CurrentSong() == Song{}) << path.toStdString();
        EXPECT_FALSE(window.Document().Unsaved());
        EXPECT_EQ(test.dialogs.messages.size(), path == damaged ? 1 : 0);
    }
}

} // namespace
} // namespace tolvane::file_commands
