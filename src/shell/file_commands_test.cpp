// The File menu of the window, answered through the dialog seam: New, Open, Save, Save as and the
// MIDI export, and the project named on the command line. The file formats themselves are tested
// with the files layer; here the question is whether the window wires them exactly.

#include "board/board_widget.h"
#include "files/midi_export.h"
#include "files/project_file.h"
#include "shell/board_controller.h"
#include "shell/form1.h"
#include "shell/test_window.h"
#include "test_support/note_fixtures.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {
namespace {

using testing_notes::PutNote;

const QString AppTitle = QStringLiteral("Tolvane Corlune Pro");
constexpr int CellPixels = 16;

// Notes on several tracks, one of them drawn with another instrument than its track's current
// one, a percussion note, tempo 200.
Song SampleSong() {
    Song song;
    PutNote(song, 0, 67, 0, 3, 0);
    PutNote(song, 1, 40, 2, 5, 129);
    PutNote(song, 2, 60, 104, 106, 20);
    PutNote(song, 2, 62, 110, 111, 7);
    PutNote(song, 5, 30, 8, 9, 33);
    song.TrackInst = {3, 129, 7, 0, 0, 33, 0, 0};
    song.Tempo = 200;
    return song;
}

bool WriteBytes(const QString& path, const std::string& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
               static_cast<qint64>(bytes.size());
}

std::optional<std::string> ReadBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll().toStdString();
}

QString Hex(ShortMessage m) {
    QString text = QStringLiteral("%1").arg(StatusOf(m), 2, 16, QLatin1Char('0'));
    for (int i = 1; i < ShortMessageLength(m); ++i) {
        text +=
            QStringLiteral(" %1").arg(i == 1 ? Data1Of(m) : Data2Of(m), 2, 16, QLatin1Char('0'));
    }
    return text.toUpper();
}

QStringList Hex(const std::vector<ShortMessage>& messages) {
    QStringList list;
    for (const ShortMessage m : messages) {
        list << Hex(m);
    }
    return list;
}

bool HasNoteOn(const std::vector<ShortMessage>& messages) {
    for (const ShortMessage m : messages) {
        if ((StatusOf(m) & 0xF0) == 0x90 && Data2Of(m) != 0) {
            return true;
        }
    }
    return false;
}

// What a command that ends without doing anything must leave as it was.
struct Snapshot {
    Song song;
    QString songPath;
    QString caption;
    EditState edit;
    int tempoBar = 0;
    QString tempoLabel;
    int instrumentList = 0;
    int firstStep = 0;
    int firstRow = 0;

    bool operator==(const Snapshot& other) const {
        return song == other.song && songPath == other.songPath && caption == other.caption &&
               edit.ToolMode == other.edit.ToolMode && edit.InsertPos == other.edit.InsertPos &&
               edit.SelStart == other.edit.SelStart && edit.SelEnd == other.edit.SelEnd &&
               edit.EditTrack == other.edit.EditTrack && edit.Hidden == other.edit.Hidden &&
               tempoBar == other.tempoBar && tempoLabel == other.tempoLabel &&
               instrumentList == other.instrumentList && firstStep == other.firstStep &&
               firstRow == other.firstRow;
    }
};

class FileCommandsTest : public testing::Test {
protected:
    explicit FileCommandsTest(const TestWindowOptions& options = {})
        : test(options), window(*test.window) {
        window.show();
    }

    template <typename T = QWidget> T* Control(const QString& name) {
        T* control = window.findChild<T*>(name);
        EXPECT_NE(control, nullptr) << name.toStdString();
        return control;
    }
    QToolButton* Button(const char* name, int index) {
        return Control<QToolButton>(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(index));
    }
    QScrollBar* Bar(const char* name) { return Control<QScrollBar>(QLatin1String(name)); }

    QString Path(const QString& name) const { return test.folder.filePath(name); }

    QString SaveSample(const QString& name, const Song& song = SampleSong()) {
        const QString path = Path(name);
        EXPECT_TRUE(WriteBytes(path, FormatProject(song)));
        return path;
    }

    void Open(const QString& path) {
        test.dialogs.fileNames.push_back(path);
        window.Menu().mOpen->trigger();
    }

    QPoint CellCentre(int col, int row) const {
        return {col * CellPixels + CellPixels / 2, row * CellPixels + CellPixels / 2};
    }
    void ClickBoard(int col, int row) {
        QTest::mouseClick(window.Board(), Qt::LeftButton, {}, CellCentre(col, row));
    }
    // A drag with the Select Area tool over the view's columns first..last.
    void SelectColumns(int first, int last) {
        QTest::mouseClick(Button("FunctionBut", SelectAreaTool), Qt::LeftButton);
        QTest::mousePress(window.Board(), Qt::LeftButton, {}, CellCentre(first, 3));
        QTest::mouseMove(window.Board(), CellCentre(last, 3));
        QTest::mouseRelease(window.Board(), Qt::LeftButton, {}, CellCentre(last, 3));
    }

    Snapshot Take() {
        const ViewModel& view = window.BoardView().view;
        return {window.CurrentSong(),
                window.SongPath(),
                window.windowTitle(),
                window.Edit(),
                Bar("HScroll2")->value(),
                Control<QLabel>(QStringLiteral("TempoLabel"))->text(),
                Control<QComboBox>(QStringLiteral("Combo1"))->currentIndex(),
                view.FirstStep,
                view.FirstRow};
    }

    TestWindow test;
    Form1& window;
};

// --- New

TEST_F(FileCommandsTest, NewAnsweredCancelChangesNothing) {
    Open(SaveSample(QStringLiteral("sample.mia")));
    QTest::mouseClick(Button("TrackSel", 2), Qt::LeftButton);
    const Snapshot before = Take();
    test.dialogs.messages.clear();
    test.Synth()->ClearEvents();

    test.dialogs.okAnswers = {false};
    window.Menu().mNew->trigger();

    EXPECT_EQ(test.dialogs.messages,
              QStringList{QStringLiteral(
                  "Are you sure you want to clear the board and start a new song?")});
    EXPECT_TRUE(Take() == before);
    EXPECT_TRUE(test.Synth()->Messages().empty());
}

class NewCommandTest : public FileCommandsTest {
protected:
    NewCommandTest() : FileCommandsTest(TestWindowOptions::WithDevices({"Port A"})) {}
};

TEST_F(NewCommandTest, ClearsTheSongAndResetsTracksTempoAndViewButKeepsTheWorkingState) {
    Open(SaveSample(QStringLiteral("sample.mia")));
    // Working state that New must keep: device, alpha option, clipboard, selection, tool,
    // vertical scroll. And state it must reset: edit track 4, hidden tracks 1 and 6, a view
    // scrolled away from the start, an insertion position.
    window.Menu().Device[1]->trigger();
    ASSERT_TRUE(test.ports->Port(0)->IsOpen());
    window.Menu().mUseAlphaBlending->trigger();
    SelectColumns(0, 5);
    QTest::mouseClick(Control<QToolButton>(QStringLiteral("CopyBut")), Qt::LeftButton);
    QTest::mouseClick(Button("TrackSel", 4), Qt::LeftButton);
    QTest::mouseClick(Button("TrackHide", 0), Qt::LeftButton);
    QTest::mouseClick(Button("TrackHide", 6), Qt::LeftButton);
    ASSERT_TRUE(window.Edit().IsHidden(0));
    Bar("VScroll1")->setValue(40);
    const int firstRow = window.BoardView().view.FirstRow;
    Bar("HScroll1")->setValue(Bar("HScroll1")->value() + 100);
    ASSERT_EQ(window.BoardView().view.FirstStep, 100);
    QTest::mouseClick(Button("FunctionBut", InsertionPositionTool), Qt::LeftButton);
    ClickBoard(5, 3);
    ASSERT_EQ(window.Edit().InsertPos, 105);
    SelectColumns(2, 6);
    ASSERT_EQ(window.Edit().SelStart, 102);
    ASSERT_EQ(window.Edit().SelEnd, 106);
    const Song opened = window.CurrentSong();
    test.ports->Port(0)->ClearEvents();
    test.dialogs.messages.clear();

    test.dialogs.okAnswers = {true};
    window.Menu().mNew->trigger();

    Song empty;
    EXPECT_TRUE(window.CurrentSong() == empty) << "song, track instruments and tempo";
    EXPECT_EQ(window.Edit().EditTrack, 0);
    EXPECT_TRUE(Button("TrackSel", 0)->isChecked());
    EXPECT_TRUE(window.Edit().Hidden.none());
    for (int t = 0; t < TrackCount; ++t) {
        EXPECT_TRUE(Button("TrackSel", t)->isEnabled()) << t;
        EXPECT_FALSE(Button("TrackHide", t)->isChecked()) << t;
        EXPECT_EQ(Button("TrackHide", t)->isEnabled(), t != 0) << t;
    }
    EXPECT_EQ(Bar("HScroll2")->value(), 120);
    EXPECT_EQ(Control<QLabel>(QStringLiteral("TempoLabel"))->text(), QStringLiteral("120"));
    EXPECT_EQ(Control<QComboBox>(QStringLiteral("Combo1"))->currentIndex(), 0);
    EXPECT_EQ(window.windowTitle(), AppTitle);
    EXPECT_TRUE(window.SongPath().isEmpty());
    EXPECT_EQ(window.Edit().InsertPos, 0);
    EXPECT_EQ(window.BoardView().view.FirstStep, 0);
    EXPECT_EQ(Bar("HScroll1")->value(), Bar("HScroll1")->minimum());

    EXPECT_EQ(window.Edit().SelStart, 102);
    EXPECT_EQ(window.Edit().SelEnd, 106);
    EXPECT_EQ(window.Edit().ToolMode, SelectAreaTool);
    EXPECT_EQ(Bar("VScroll1")->value(), 40);
    EXPECT_EQ(window.BoardView().view.FirstRow, firstRow);
    EXPECT_TRUE(window.Menu().Device[1]->isChecked());
    EXPECT_TRUE(test.ports->Port(0)->IsOpen());
    EXPECT_TRUE(window.Menu().mUseAlphaBlending->isChecked());
    EXPECT_EQ(test.dialogs.messages.size(), 1) << "only the question";

    // Only the program set-up of instrument 0 on track 1's channel, and no audition.
    const std::vector<ShortMessage> sent = test.ports->Port(0)->Messages();
    EXPECT_FALSE(sent.empty());
    for (const QString& message : Hex(sent)) {
        EXPECT_TRUE(message == QStringLiteral("B0 00 00") ||
                    message == QStringLiteral("B0 20 00") || message == QStringLiteral("C0 00"))
            << message.toStdString();
    }
    EXPECT_EQ(Hex(sent).mid(Hex(sent).size() - 3),
              (QStringList{QStringLiteral("B0 00 00"), QStringLiteral("B0 20 00"),
                           QStringLiteral("C0 00")}));

    // The clipboard outlived New: pasting at step 0 brings back the copied steps 0..5.
    QTest::mouseClick(Control<QToolButton>(QStringLiteral("PasteBut")), Qt::LeftButton);
    for (int t = 0; t < TrackCount; ++t) {
        for (int s = 0; s <= 5; ++s) {
            EXPECT_EQ(window.CurrentSong().NoteGrid[t][s], opened.NoteGrid[t][s])
                << "track " << t << " step " << s;
        }
    }
}

// --- Open

TEST_F(FileCommandsTest, OpenAsksWithItsTitleAndACancelledDialogChangesNothing) {
    const Snapshot before = Take();
    test.Synth()->ClearEvents();

    window.Menu().mOpen->trigger(); // no answer queued: the dialog hands back "*.mia"

    EXPECT_EQ(test.dialogs.fileDialogTitles, QStringList{QStringLiteral("Open Music File")});
    EXPECT_EQ(test.dialogs.fileDialogFilters, QStringList{QStringLiteral("*.mia")});
    EXPECT_TRUE(Take() == before);
    EXPECT_TRUE(test.dialogs.messages.isEmpty());
    EXPECT_TRUE(test.Synth()->Messages().empty());
}

TEST_F(FileCommandsTest, OpenOfAMissingFileEndsSilently) {
    const Snapshot before = Take();
    test.Synth()->ClearEvents();

    for (const QString& path : {Path(QStringLiteral("missing.mia")), Path(QString()),
                                Path(QStringLiteral("no folder/song.mia"))}) {
        Open(path);
    }

    EXPECT_TRUE(Take() == before);
    EXPECT_TRUE(test.dialogs.messages.isEmpty());
    EXPECT_TRUE(test.Synth()->Messages().empty());
}

TEST_F(FileCommandsTest, OpenReplacesTheSongAndKeepsTheWorkingStateExactly) {
    const Song sample = SampleSong();
    const QString path = SaveSample(QStringLiteral("sample.mia"), sample);
    // Edit track 2 (its instrument in the file is 7), track 5 hidden, the view scrolled, the
    // insertion position moved, and a selection over steps 102..108, where track 2's note of
    // instrument 20 lies: opening must not give those notes the list's instrument.
    QTest::mouseClick(Button("TrackSel", 2), Qt::LeftButton);
    QTest::mouseClick(Button("TrackHide", 5), Qt::LeftButton);
    Bar("VScroll1")->setValue(50);
    Bar("HScroll1")->setValue(Bar("HScroll1")->value() + 100);
    QTest::mouseClick(Button("FunctionBut", InsertionPositionTool), Qt::LeftButton);
    ClickBoard(9, 2);
    SelectColumns(2, 8);
    ASSERT_EQ(window.Edit().SelStart, 102);
    ASSERT_EQ(window.Edit().SelEnd, 108);
    ASSERT_NE(window.Edit().InsertPos, 0);
    const EditState before = window.Edit();
    const int firstRow = window.BoardView().view.FirstRow;
    test.Synth()->ClearEvents();

    Open(path);

    const LoadResult file = LoadProject(path.toStdString(), DefaultTempo);
    ASSERT_TRUE(file.song.has_value());
    ASSERT_TRUE(*file.song == sample);
    EXPECT_TRUE(window.CurrentSong() == sample);
    for (int s = 104; s <= 106; ++s) {
        EXPECT_EQ(window.CurrentSong().InstGrid[2][s], 20) << "step " << s;
    }
    EXPECT_EQ(Bar("HScroll2")->value(), 200);
    EXPECT_EQ(Control<QLabel>(QStringLiteral("TempoLabel"))->text(), QStringLiteral("200"));
    EXPECT_EQ(Control<QComboBox>(QStringLiteral("Combo1"))->currentIndex(), 7);
    EXPECT_EQ(Hex(test.Synth()->Messages()),
              (QStringList{QStringLiteral("B2 00 00"), QStringLiteral("B2 20 00"),
                           QStringLiteral("C2 07")}))
        << "the edit track's set-up, without an audition";
    EXPECT_EQ(window.BoardView().view.FirstStep, 0);
    EXPECT_EQ(Bar("HScroll1")->value(), window.BoardView().view.HScrollBias);
    EXPECT_EQ(window.Edit().InsertPos, 0);
    EXPECT_EQ(window.windowTitle(), AppTitle + QStringLiteral(" - ") + path);
    EXPECT_EQ(window.SongPath(), path);
    EXPECT_TRUE(test.dialogs.messages.isEmpty());

    EXPECT_EQ(window.Edit().EditTrack, 2);
    EXPECT_TRUE(Button("TrackSel", 2)->isChecked());
    EXPECT_EQ(window.Edit().Hidden, before.Hidden);
    EXPECT_TRUE(Button("TrackHide", 5)->isChecked());
    EXPECT_FALSE(Button("TrackSel", 5)->isEnabled());
    EXPECT_EQ(window.Edit().SelStart, 102);
    EXPECT_EQ(window.Edit().SelEnd, 108);
    EXPECT_EQ(window.Edit().ToolMode, SelectAreaTool);
    EXPECT_TRUE(Button("FunctionBut", SelectAreaTool)->isChecked());
    EXPECT_EQ(Bar("VScroll1")->value(), 50);
    EXPECT_EQ(window.BoardView().view.FirstRow, firstRow);
}

TEST_F(FileCommandsTest, OpenWithAPercussionSoundOnTheEditTrackSendsNoProgramChange) {
    const QString path = SaveSample(QStringLiteral("sample.mia"));
    QTest::mouseClick(Button("TrackSel", 1), Qt::LeftButton);
    test.Synth()->ClearEvents();

    Open(path);

    EXPECT_EQ(Control<QComboBox>(QStringLiteral("Combo1"))->currentIndex(), 129);
    EXPECT_TRUE(test.Synth()->Messages().empty())
        << Hex(test.Synth()->Messages()).join(u'|').toStdString();
}

TEST_F(FileCommandsTest, ADamagedFileIsReportedAndChangesNothing) {
    const QString good = SaveSample(QStringLiteral("good.mia"));
    Open(good);
    const QString damaged = Path(QStringLiteral("damaged.mia"));
    ASSERT_TRUE(WriteBytes(damaged, "-1\r\n0\r\n-1\r\n"));
    const Snapshot before = Take();
    test.Synth()->ClearEvents();

    Open(damaged);

    ASSERT_EQ(test.dialogs.messages.size(), 1);
    const QString message = test.dialogs.messages.front();
    EXPECT_TRUE(message.contains(damaged)) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("3 lines"))) << message.toStdString();
    EXPECT_TRUE(Take() == before);
    EXPECT_EQ(window.SongPath(), good);
    EXPECT_TRUE(test.Synth()->Messages().empty());
}

// --- Save and Save as

TEST_F(FileCommandsTest, SaveOfAnUntitledSongAsksForANameAndACancelWritesNothing) {
    window.Menu().mSave->trigger();

    EXPECT_EQ(test.dialogs.fileDialogTitles,
              QStringList{QStringLiteral("Save Tolvane Corlune Project as")});
    EXPECT_EQ(test.dialogs.fileDialogFilters,
              QStringList{QStringLiteral("Tolvane Corlune Project (*.mia)")});
    EXPECT_TRUE(window.SongPath().isEmpty());
    EXPECT_EQ(window.windowTitle(), AppTitle);
    EXPECT_TRUE(QDir(test.folder.path()).entryList({QStringLiteral("*.mia")}).isEmpty());
}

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
    for (const Case& c : cases) {
        test.dialogs.fileNames.push_back(Path(QLatin1String(c.chosen)));
        window.Menu().mSaveAs->trigger();

        const QString written = Path(QLatin1String(c.written));
        EXPECT_EQ(ReadBytes(written), FormatProject(window.CurrentSong())) << c.chosen;
        EXPECT_EQ(window.SongPath(), written) << c.chosen;
        EXPECT_EQ(window.windowTitle(), AppTitle + QStringLiteral(" - ") + written) << c.chosen;
    }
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
        const qsizetype dialogs = test.dialogs.fileDialogTitles.size();
        Bar("HScroll2")->setValue(77); // a change, so the write can be seen
        QTest::mouseClick(Button("TrackSel", 3), Qt::LeftButton);
        window.Menu().mSave->trigger();

        EXPECT_EQ(test.dialogs.fileDialogTitles.size(), dialogs) << c.name << ": a dialog opened";
        EXPECT_EQ(ReadBytes(c.path), FormatProject(window.CurrentSong())) << c.name;
        EXPECT_EQ(window.CurrentSong().Tempo, 77) << c.name;
        EXPECT_EQ(window.SongPath(), c.path) << c.name;
        EXPECT_EQ(window.windowTitle(), AppTitle + QStringLiteral(" - ") + c.path) << c.name;
    }
    EXPECT_TRUE(test.dialogs.messages.isEmpty());
}

TEST_F(FileCommandsTest, AnUnwritableTargetIsReportedAndChangesNoPathAndNoFile) {
    const QString current = Path(QStringLiteral("current.mia"));
    test.dialogs.fileNames.push_back(current);
    window.Menu().mSaveAs->trigger();
    ASSERT_EQ(window.SongPath(), current);
    const std::optional<std::string> currentBytes = ReadBytes(current);
    ASSERT_TRUE(QDir(test.folder.path()).mkpath(QStringLiteral("folder.mia/inside")));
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

        ASSERT_EQ(test.dialogs.messages.size(), 1) << c.chosen.toStdString();
        const QString message = test.dialogs.messages.front();
        EXPECT_TRUE(message.contains(c.chosen)) << message.toStdString();
        EXPECT_TRUE(message.contains(c.reason, Qt::CaseInsensitive)) << message.toStdString();
        EXPECT_EQ(window.SongPath(), current);
        EXPECT_EQ(window.windowTitle(), AppTitle + QStringLiteral(" - ") + current);
        EXPECT_EQ(ReadBytes(current), currentBytes);
    }
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("folder.mia/inside"))).isDir());
    EXPECT_EQ(QDir(test.folder.path()).entryList(QDir::Files),
              QStringList{QStringLiteral("current.mia")})
        << "no temporary file left behind";
}

// --- MIDI export

TEST_F(FileCommandsTest, ExportWritesTheMidiFileOfTheVisibleTracksAndKeepsThePaths) {
    const QString opened = SaveSample(QStringLiteral("sample.mia"));
    Open(opened);
    QTest::mouseClick(Button("TrackHide", 1), Qt::LeftButton);
    QTest::mouseClick(Button("TrackHide", 5), Qt::LeftButton);
    TrackSet hidden;
    hidden.set(1).set(5);
    ASSERT_EQ(window.Edit().Hidden, hidden);
    const std::vector<std::uint8_t> image = BuildMidiFile(window.CurrentSong(), hidden);
    const std::string expected(image.begin(), image.end());
    ASSERT_NE(image, BuildMidiFile(window.CurrentSong(), TrackSet{}));

    struct Case {
        const char* chosen;
        const char* written;
    };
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
        EXPECT_EQ(window.SongPath(), opened);
        EXPECT_EQ(window.windowTitle(), AppTitle + QStringLiteral(" - ") + opened);
    }
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("tune.MID"))));
    EXPECT_TRUE(test.dialogs.messages.isEmpty());

    // A later Save still goes to the project, not to the exported file.
    window.Menu().mSave->trigger();
    EXPECT_EQ(ReadBytes(opened), FormatProject(window.CurrentSong()));
}

TEST_F(FileCommandsTest, ExportCancelledWritesNothingAndAFailureIsReported) {
    window.Menu().mExporttoMidi->trigger();
    EXPECT_TRUE(QDir(test.folder.path()).entryList({QStringLiteral("*.mid")}).isEmpty());
    EXPECT_TRUE(test.dialogs.messages.isEmpty());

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
    EXPECT_TRUE(window.SongPath().isEmpty());
    EXPECT_EQ(window.windowTitle(), AppTitle);
}

// --- The project named on the command line

class CommandLineOpenTest : public testing::Test {
protected:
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

    TestWindow test(TestWindowOptions::WithProject(path));
    Form1& window = *test.window;

    EXPECT_TRUE(window.CurrentSong() == sample);
    EXPECT_EQ(window.SongPath(), path);
    EXPECT_EQ(window.windowTitle(), AppTitle + QStringLiteral(" - ") + path);
    EXPECT_EQ(window.findChild<QScrollBar*>(QStringLiteral("HScroll2"))->value(), 200);
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("TempoLabel"))->text(),
              QStringLiteral("200"));
    EXPECT_EQ(window.findChild<QComboBox*>(QStringLiteral("Combo1"))->currentIndex(), 3);
    EXPECT_TRUE(test.dialogs.messages.isEmpty());
    const QStringList sent = Hex(test.Synth()->Messages());
    EXPECT_EQ(sent.mid(0, 3), (QStringList{QStringLiteral("B0 00 00"), QStringLiteral("B0 20 00"),
                                           QStringLiteral("C0 00")}));
    EXPECT_EQ(sent.mid(sent.size() - 3),
              (QStringList{QStringLiteral("B0 00 00"), QStringLiteral("B0 20 00"),
                           QStringLiteral("C0 03")}))
        << "the opened edit track's instrument goes out last";
    EXPECT_FALSE(HasNoteOn(test.Synth()->Messages())) << "start-up auditions nothing";
}

TEST_F(CommandLineOpenTest, AMissingOrDamagedProjectLeavesTheEmptySong) {
    struct Case {
        const char* name;
        QString path;
        bool reported;
    };
    const Case cases[] = {
        {"missing", folder.filePath(QStringLiteral("missing.mia")), false},
        {"a folder", folder.path(), false},
        {"damaged", Write(QStringLiteral("damaged.mia"), "-1\r\n0\r\n-1\r\n"), true},
    };
    for (const Case& c : cases) {
        TestWindow test(TestWindowOptions::WithProject(c.path));
        Form1& window = *test.window;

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
} // namespace tolvane
