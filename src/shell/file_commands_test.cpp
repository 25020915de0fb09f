// The File menu of the window: New and Open. The file formats themselves are tested with the files
// layer; here the question is whether the window wires them exactly.

#include "shell/file_commands_fixture.h"

namespace tolvane::file_commands {
namespace {

TEST_F(FileCommandsTest, NewAnsweredCancelChangesNothing) {
    // Selecting track 2 gives the snapshot an edit track other than the default.
    Open(SaveSample(QStringLiteral("sample.mia")));
    QTest::mouseClick(Button("TrackSel", 2), Qt::LeftButton);
    const Snapshot before = Take();
    test.dialogs.messages.clear();
    // Clearing the messages and synth events leaves only what New itself produces to be checked.
    test.Synth()->ClearEvents();

    // A false answer makes the confirmation come back as Cancel.
    test.dialogs.okAnswers = {false};
    window.Menu().mNew->trigger();

    EXPECT_EQ(test.dialogs.messages,
              QStringList{QStringLiteral(
                  "Are you sure you want to clear the board and start a new song?")});
    // Compared with operator== inside EXPECT_TRUE, since Snapshot has no printer for EXPECT_EQ.
    EXPECT_TRUE(Take() == before);
    EXPECT_TRUE(test.Synth()->Messages().empty());
}

class NewCommandTest : public FileCommandsTest {
protected:
    // A single device, "Port A". MakeWorkingState picks it through Device[1], and the assertions
    // tie that choice to port 0.
    NewCommandTest() : FileCommandsTest(TestWindowOptions::WithDevices({"Port A"})) {}

    // Working state that New must keep: device, alpha option, clipboard, selection, tool,
    // vertical scroll. And state it must reset: edit track 4, hidden tracks 1 and 6, a view
    // scrolled away from the start, an insertion position.
    void MakeWorkingState();

    // The first visible row after the vertical scroll, kept to show New leaves vertical position
    // alone.
    int firstRow = 0;
    // The song as it stood after setup; it is the source for checking the clipboard after New.
    Song opened;
};

void NewCommandTest::MakeWorkingState() {
    Open(SaveSample(QStringLiteral("sample.mia")));
    window.Menu().Device[1]->trigger();
    ASSERT_TRUE(test.ports->Port(0)->IsOpen());
    window.Menu().mUseAlphaBlending->trigger();
    SelectColumns(0, 5);
    // The copy happens while the view still starts at step 0, so the clipboard holds steps 0..5.
    QTest::mouseClick(Control<QToolButton>(QStringLiteral("CopyBut")), Qt::LeftButton);
    QTest::mouseClick(Button("TrackSel", 4), Qt::LeftButton);
    QTest::mouseClick(Button("TrackHide", 0), Qt::LeftButton);
    QTest::mouseClick(Button("TrackHide", 6), Qt::LeftButton);
    ASSERT_TRUE(window.Edit().IsHidden(0));
    Bar("VScroll1")->setValue(40);
    firstRow = window.BoardView().View().FirstRow();
    // Scrolling the bar 100 units moves the view's first step from 0 to 100, so column c means
    // step 100 + c from here on.
    Bar("HScroll1")->setValue(Bar("HScroll1")->value() + 100);
    ASSERT_EQ(window.BoardView().View().FirstStep(), 100);
    QTest::mouseClick(Button("FunctionBut", InsertionPositionTool), Qt::LeftButton);
    ClickBoard(5, 3);
    // Column 5 is step 105 because of the scroll.
    ASSERT_EQ(window.Edit().InsertPos, 105);
    SelectColumns(2, 6);
    ASSERT_EQ(window.Edit().SelStart, 102);
    // Columns 2..6 cover steps 102..106.
    ASSERT_EQ(window.Edit().SelEnd, 106);
    opened = window.CurrentSong();
    // Clearing here means the port and message checks see only what New sends and says.
    test.ports->Port(0)->ClearEvents();
    test.dialogs.messages.clear();
}

TEST_F(NewCommandTest, ClearsTheSongAndResetsTracksTempoAndViewButKeepsTheWorkingState) {
    MakeWorkingState();
    // ASSERT inside MakeWorkingState only returns from that helper, so the test checks for a
    // recorded failure before going on.
    ASSERT_FALSE(HasFailure());
    test.dialogs.okAnswers = {true};
    window.Menu().mNew->trigger();

    Song empty;
    // A default Song holds the empty grid, the default track instruments and the default tempo.
    EXPECT_TRUE(window.CurrentSong() == empty) << "song, track instruments and tempo";
    EXPECT_EQ(window.Edit().EditTrack, 0);
    EXPECT_TRUE(Button("TrackSel", 0)->isChecked());
    EXPECT_TRUE(window.Edit().Hidden.none());
    for (int t = 0; t < TrackCount; ++t) {
        EXPECT_TRUE(Button("TrackSel", t)->isEnabled()) << t;
        EXPECT_FALSE(Button("TrackHide", t)->isChecked()) << t;
        // After New the edit track is 0, and only its hide button is disabled.
        EXPECT_EQ(Button("TrackHide", t)->isEnabled(), t != 0) << t;
    }
    EXPECT_EQ(Bar("HScroll2")->value(), 120);
    EXPECT_EQ(Control<QLabel>(QStringLiteral("TempoLabel"))->text(), QStringLiteral("120"));
    EXPECT_EQ(Control<QComboBox>(QStringLiteral("Combo1"))->currentIndex(), 0);
    EXPECT_EQ(window.windowTitle(), AppTitle);
    EXPECT_TRUE(window.SongPath().isEmpty());
    EXPECT_EQ(window.Edit().InsertPos, 0);
    EXPECT_EQ(window.BoardView().View().FirstStep(), 0);
    // The horizontal bar returns to its minimum, matching first step 0.
    EXPECT_EQ(Bar("HScroll1")->value(), Bar("HScroll1")->minimum());

    // The selection keeps its absolute steps 102..106 even though the view is back at step 0.
    EXPECT_EQ(window.Edit().SelStart, 102);
    EXPECT_EQ(window.Edit().SelEnd, 106);
    EXPECT_EQ(window.Edit().ToolMode, SelectAreaTool);
    EXPECT_EQ(Bar("VScroll1")->value(), 40);
    EXPECT_EQ(window.BoardView().View().FirstRow(), firstRow);
    EXPECT_TRUE(window.Menu().Device[1]->isChecked());
    EXPECT_TRUE(test.ports->Port(0)->IsOpen());
    EXPECT_TRUE(window.Menu().mUseAlphaBlending->isChecked());
    // Exactly one message: the confirmation that okAnswers answered.
    EXPECT_EQ(test.dialogs.messages.size(), 1) << "only the question";

    // Only the program set-up of instrument 0 on track 1's channel, and no audition.
    const std::vector<ShortMessage> sent = test.ports->Port(0)->Messages();
    EXPECT_FALSE(sent.empty());
    for (const QString& message : Hex(sent)) {
        // Every message sent must be one of the bank select MSB, bank select LSB or program change
        // for instrument 0 on channel 0.
        EXPECT_TRUE(message == QStringLiteral("B0 00 00") ||
                    message == QStringLiteral("B0 20 00") || message == QStringLiteral("C0 00"))
            << message.toStdString();
    }
    // The last three messages must be exactly that set-up in order; any earlier ones may repeat
    // parts of it.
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

    // The dialog seam records the title and filter it was asked with.
    EXPECT_EQ(test.dialogs.fileDialogTitles, QStringList{QStringLiteral("Open Music File")});
    EXPECT_EQ(test.dialogs.fileDialogFilters, QStringList{QStringLiteral("*.mia")});
    EXPECT_TRUE(Take() == before);
    EXPECT_TRUE(test.dialogs.messages.isEmpty());
    EXPECT_TRUE(test.Synth()->Messages().empty());
}

TEST_F(FileCommandsTest, OpenOfAMissingFileEndsSilently) {
    const Snapshot before = Take();
    test.Synth()->ClearEvents();

    // A missing file and a file in a folder that is not there both end without a message.
    for (const QString& path :
         {Path(QStringLiteral("missing.mia")), Path(QStringLiteral("no folder/song.mia"))}) {
        Open(path);
    }

    EXPECT_TRUE(Take() == before);
    EXPECT_TRUE(test.dialogs.messages.isEmpty());
    EXPECT_TRUE(test.Synth()->Messages().empty());

    // A folder of that name is there, but it is no project: that is said.
    Open(Path(QString()));
    EXPECT_TRUE(Take() == before);
    ASSERT_EQ(test.dialogs.messages.size(), 1);
    EXPECT_TRUE(test.dialogs.messages.front().endsWith(QStringLiteral("Is a directory")))
        << test.dialogs.messages.front().toStdString();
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
    // The view scrolls 100 steps, so ClickBoard(9, 2) sets the insertion position to 109 and
    // columns 2..8 select 102..108.
    Bar("HScroll1")->setValue(Bar("HScroll1")->value() + 100);
    QTest::mouseClick(Button("FunctionBut", InsertionPositionTool), Qt::LeftButton);
    ClickBoard(9, 2);
    SelectColumns(2, 8);
    ASSERT_EQ(window.Edit().SelStart, 102);
    ASSERT_EQ(window.Edit().SelEnd, 108);
    ASSERT_NE(window.Edit().InsertPos, 0);
    const EditState before = window.Edit();
    const int firstRow = window.BoardView().View().FirstRow();
    test.Synth()->ClearEvents();

    Open(path);

    // Loading the saved file directly proves it round-trips, so any later difference comes from
    // the window.
    const LoadResult file = LoadProject(path.toStdString(), DefaultTempo);
    ASSERT_TRUE(file.song.has_value());
    ASSERT_TRUE(*file.song == sample);
    EXPECT_TRUE(window.CurrentSong() == sample);
    // Steps 104..106 of track 2 keep instrument 20 from the file, though track 2's instrument is
    // 7.
    for (int s = 104; s <= 106; ++s) {
        EXPECT_EQ(window.CurrentSong().InstGrid[2][s], 20) << "step " << s;
    }
    EXPECT_EQ(Bar("HScroll2")->value(), 200);
    EXPECT_EQ(Control<QLabel>(QStringLiteral("TempoLabel"))->text(), QStringLiteral("200"));
    // The instrument list shows the edit track's instrument from the file, TrackInst[2] = 7.
    EXPECT_EQ(Control<QComboBox>(QStringLiteral("Combo1"))->currentIndex(), 7);
    // Track 2 sends on channel 2: bank select B2 00 00 and B2 20 00, then program change C2 07.
    EXPECT_EQ(Hex(test.Synth()->Messages()),
              (QStringList{QStringLiteral("B2 00 00"), QStringLiteral("B2 20 00"),
                           QStringLiteral("C2 07")}))
        << "the edit track's set-up, without an audition";
    EXPECT_EQ(window.BoardView().View().FirstStep(), 0);
    // After opening, the first step is 0, while the bar sits at HScrollBias rather than at 0.
    EXPECT_EQ(Bar("HScroll1")->value(), window.BoardView().View().HScrollBias());
    EXPECT_EQ(window.Edit().InsertPos, 0);
    EXPECT_EQ(window.windowTitle(), AppTitle + QStringLiteral(" - ") + path);
    EXPECT_EQ(window.SongPath(), path);
    EXPECT_TRUE(test.dialogs.messages.isEmpty());

    EXPECT_EQ(window.Edit().EditTrack, 2);
    EXPECT_TRUE(Button("TrackSel", 2)->isChecked());
    EXPECT_EQ(window.Edit().Hidden, before.Hidden);
    EXPECT_TRUE(Button("TrackHide", 5)->isChecked());
    // A hidden track's select button is disabled.
    EXPECT_FALSE(Button("TrackSel", 5)->isEnabled());
    EXPECT_EQ(window.Edit().SelStart, 102);
    EXPECT_EQ(window.Edit().SelEnd, 108);
    EXPECT_EQ(window.Edit().ToolMode, SelectAreaTool);
    EXPECT_TRUE(Button("FunctionBut", SelectAreaTool)->isChecked());
    EXPECT_EQ(Bar("VScroll1")->value(), 50);
    EXPECT_EQ(window.BoardView().View().FirstRow(), firstRow);
}

TEST_F(FileCommandsTest, OpenWithAPercussionSoundOnTheEditTrackSendsNoProgramChange) {
    const QString path = SaveSample(QStringLiteral("sample.mia"));
    QTest::mouseClick(Button("TrackSel", 1), Qt::LeftButton);
    test.Synth()->ClearEvents();

    Open(path);

    // The edit track is 1, whose instrument in the file is 129, and the list shows that index.
    EXPECT_EQ(Control<QComboBox>(QStringLiteral("Combo1"))->currentIndex(), 129);
    // Nothing at all is sent, not even the bank selects; on failure the messages are printed
    // joined with '|'.
    EXPECT_TRUE(test.Synth()->Messages().empty())
        << Hex(test.Synth()->Messages()).join(u'|').toStdString();
}

TEST_F(FileCommandsTest, ADamagedFileIsReportedAndChangesNothing) {
    const QString good = SaveSample(QStringLiteral("good.mia"));
    Open(good);
    const QString damaged = Path(QStringLiteral("damaged.mia"));
    ASSERT_TRUE(WriteBytes(damaged, "-1\r\n0\r\n-1\r\n"));
    // The snapshot is taken after opening the good file, so the failed open must keep that song,
    // path and title.
    const Snapshot before = Take();
    test.Synth()->ClearEvents();

    Open(damaged);

    ASSERT_EQ(test.dialogs.messages.size(), 1);
    const QString message = test.dialogs.messages.front();
    EXPECT_TRUE(message.contains(damaged)) << message.toStdString();
    // The report names the damaged path and counts its three lines.
    EXPECT_TRUE(message.contains(QStringLiteral("3 lines"))) << message.toStdString();
    EXPECT_TRUE(Take() == before);
    EXPECT_EQ(window.SongPath(), good);
    EXPECT_TRUE(test.Synth()->Messages().empty());
}

TEST_F(FileCommandsTest, ReplacedValuesAreToldAndTheSongCountsAsChanged) {
    Song sample = SampleSong();
    std::string text = FormatProject(sample);
    // text.find takes the first " 200 " in the formatted text; the test relies on that being the
    // tempo field.
    text.replace(text.find(" 200 "), 5, " 9999 ");
    text.replace(0, 2, "500"); // track 0, step 0: a cell outside the encoding
    const QString path = Path(QStringLiteral("foreign.mia"));
    ASSERT_TRUE(WriteBytes(path, text));

    Open(path);

    ASSERT_EQ(test.dialogs.warnings.size(), 1);
    // The single warning is also the only message shown.
    EXPECT_EQ(test.dialogs.messages, test.dialogs.warnings);
    EXPECT_EQ(test.dialogs.warnings.front(),
              QStringLiteral("Some values in \"%1\" were replaced: 1 note cell was out of range "
                             "and has been cleared; the tempo 9999 was set to 300.\n\nSave "
                             "writes the repaired song to the file.")
                  .arg(path));
    // The expected repair: the out-of-range cell is cleared together with its instrument, and
    // tempo 9999 is clamped to MaxTempo.
    sample.NoteGrid[0][0] = EmptyCell;
    sample.InstGrid[0][0] = 0;
    sample.Tempo = MaxTempo;
    EXPECT_TRUE(window.CurrentSong() == sample);
    EXPECT_EQ(window.SongPath(), path);
    // Nothing was edited by hand, yet the repairs mark the document as changed.
    EXPECT_TRUE(window.Document().Unsaved());

    window.Menu().mSave->trigger();
    // The one recorded title is the Open dialog's; Save added none because the song already had a
    // path.
    EXPECT_TRUE(test.dialogs.fileDialogTitles.size() == 1) << "Save asks for no name";
    // The file now holds the repaired song as FormatProject writes it.
    EXPECT_EQ(ReadBytes(path), FormatProject(sample));
    EXPECT_FALSE(window.Document().Unsaved());
}

// --- Save and Save as

} // namespace
} // namespace tolvane::file_commands
