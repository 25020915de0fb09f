/*
 * Tests for editing the board through a driven window: drawing a note by press, drag and release,
 * erasing with the right button, the insertion and area-selection tools, ruler presses, the hover
 * instrument label, the tool cursors, and that presses do nothing while playing. Each test builds
 * a WindowDriver over a song, often filled by PutNote, and acts through its mouse helpers. It then
 * compares the song grids, the messages sent since a mark taken from SentCount, the redraw count
 * and board pixels. Cells and NoteCells turn a track into "row@step" strings, so a failure prints
 * a picture of the note.
 */
#include "test_support/window_driver.h"

#include "shell/ruler_overlay.h"
#include "test_support/note_fixtures.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <utility>

namespace tolvane {
namespace {

using testing_notes::PutNote;

// The note cells of a track from `first` to `last` as "row@step" for starts and "+row@step" for
// continuations, so that a mismatch reads as a picture of the note.
std::vector<std::string> Cells(const Song& song, int track, int first, int last) {
    std::vector<std::string> cells;
    for (int s = first; s <= last; ++s) {
        // Negative cell values are skipped, so only starts and continuations are listed; equality
        // with NoteCells therefore also proves that nothing else lies on the track in the range.
        const Cell v = song.NoteGrid[track][s];
        if (v >= 0) {
            cells.push_back((IsContinuation(v) ? "+" : "") + std::to_string(RowOf(v)) + "@" +
                            std::to_string(s));
        }
    }
    return cells;
}

// The expected picture of one note: the first step as a start and every later step as a
// continuation, e.g. NoteCells(3, 5, 60) gives {"60@3", "+60@4", "+60@5"}.
std::vector<std::string> NoteCells(int first, int last, int row) {
    std::vector<std::string> cells;
    for (int s = first; s <= last; ++s) {
        cells.push_back((s == first ? "" : "+") + std::to_string(row) + "@" + std::to_string(s));
    }
    return cells;
}

// The view row that shows a grid row.
int ViewRow(const WindowDriver& w, int row) {
    // A grid row above the view gives a negative result. Example: with FirstRow 55, grid row 60 is
    // view row 5.
    return row - w.View().FirstRow();
}

QLabel* InstLabel(const WindowDriver& w) {
    return w.Control<QLabel>(QStringLiteral("InstLabel"));
}

void PressRuler(const WindowDriver& w, int col, Qt::MouseButton button = Qt::LeftButton) {
    // Columns are 16 pixels wide, so x is the centre of column `col`; col 9 gives x = 152.
    w.ClickOn(w.Control<RulerOverlay>(QStringLiteral("TopBarOverlay")), QPoint(16 * col + 8, 8),
              button);
}

// Tracks 2, 3 and 4 hold notes at step 3; track 3 is hidden; track 1 draws with instrument 40.
Song ChordSong() {
    Song song;
    song.TrackInst[0] = 40;
    PutNote(song, 1, 50, 1, 4, 73); // a continuation at step 3: flute, key 77 on channel 1
    PutNote(song, 2, 70, 3, 3, 5);  // hidden
    PutNote(song, 3, 0, 3, 3, 131); // row 0, a snare: key 38 on channel 9
    return song;
}

TEST(BoardEditingTest, ADragDrawsTheNoteAndSoundsThePressedPitchWithTheVisibleChord) {
    WindowDriver w(ChordSong());
    // Hiding this track keeps its step-3 note out of the chord that sounds on the press.
    w.Click(QStringLiteral("TrackHide_2"));
    const int row = ViewRow(w, 60); // key 67
    const std::size_t mark = w.SentCount();

    w.PressCell(3, row);
    // In order: the pressed pitch, then the visible tracks' notes at step 3; the hidden track
    // sends nothing.
    const MessageList chordOn = {"90 43 7F", "B1 00 00", "B1 20 00",
                                 "C1 49",    "91 4D 7F", "99 26 7F"};
    EXPECT_EQ(w.Sent(mark), chordOn);
    // Dragging only moves the preview: the grid stays empty and nothing more is sent until the
    // release.
    w.DragTo(WindowDriver::CellPoint(4, row));
    w.DragTo(WindowDriver::CellPoint(6, row));
    EXPECT_EQ(w.CurrentSong().NoteGrid[0][3], EmptyCell) << "written before the release";
    EXPECT_EQ(w.Sent(mark), chordOn) << "the drag sounds nothing";

    w.Release(WindowDriver::CellPoint(6, row));
    const MessageList chordOff = {"80 43 00", "B1 00 00", "B1 20 00",
                                  "C1 49",    "81 4D 00", "89 26 00"};
    // Sent(mark) returns everything since the mark, so after the release the expected list is the
    // press messages followed by the release messages.
    MessageList expected = chordOn;
    expected.insert(expected.end(), chordOff.begin(), chordOff.end());
    EXPECT_EQ(w.Sent(mark), expected);

    // The note goes into track 0, the edit track, from the press step 3 to the release step 6;
    // steps 0 to 20 hold nothing else.
    EXPECT_EQ(Cells(w.CurrentSong(), 0, 0, 20), NoteCells(3, 6, 60));
    for (int s = 3; s <= 6; ++s) {
        // Each drawn cell takes TrackInst[0] (40), set in ChordSong.
        EXPECT_EQ(w.CurrentSong().InstGrid[0][s], 40) << s;
        EXPECT_EQ(w.CellColour(s, row), TrackColors[0].Rgb()) << "drawn at " << s;
    }
    // The note stops at the release cell; step 7 keeps the empty-board colour.
    EXPECT_NE(w.CellColour(7, row), TrackColors[0].Rgb());
}

struct DragCase {
    const char* name;
    // 16 pixels per column, so x = 16 * col + 8 is the centre of column col.
    int pressX; // board pixels; the row is fixed
    std::vector<int> moveXs;
    int releaseX;
    int firstCol; // the note drawn, in view columns
    int lastCol;
};

TEST(BoardEditingTest, TheNoteRunsFromThePressToTheReleaseWithinTheView) {
    WindowDriver w;
    // L and W are read once from w; each case's fresh driver d is expected to have the same view
    // size.
    const int L = w.View().ViewLastCol();
    const int W = w.View().W();
    // Traces: a press at x 88 and a release at x 83 both fall in column 5. A drag to the left or
    // off the left edge leaves a one-cell note at the press. A release past W is clamped to column
    // L. x = W - 1, the board's last pixel column, counts as column L.
    const DragCase cases[] = {
        {"one cell", 16 * 5 + 8, {}, 16 * 5 + 3, 5, 5},
        {"left of the press", 16 * 5 + 8, {16 * 4 + 8, 16 * 2 + 8}, 16 * 2 + 8, 5, 5},
        {"left of the board", 16 * 3 + 8, {-30}, -30, 3, 3},
        {"past the right edge", 16 * (L - 2) + 8, {16 * L + 8, W + 12}, W + 12, L - 2, L},
        {"on the closing line", W - 1, {}, W - 1, L, L},
    };
    const int row = 4;
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh driver per case, so notes drawn by earlier cases do not show up in this one's
        // grid.
        WindowDriver d;
        const std::size_t mark = d.SentCount();
        d.Press({c.pressX, 16 * row + 8});
        for (int x : c.moveXs) {
            d.DragTo({x, 16 * row + 8});
        }
        d.Release({c.releaseX, 16 * row + 8});
        const int first = d.View().FirstStep() + c.firstCol;
        const int last = d.View().FirstStep() + c.lastCol;
        EXPECT_EQ(Cells(d.CurrentSong(), 0, 0, LastGridStep),
                  NoteCells(first, last, d.View().FirstRow() + row));
        // The key byte is derived the same way the program computes it: NoteOnMessage on channel 0
        // with key 127 minus the grid row. substr(2, 3) of a text such as "90 43 7F" takes " 43",
        // which is then wrapped with the expected note-on and note-off bytes.
        const std::string key =
            ShortMessageHex(NoteOnMessage(0, 127 - d.View().FirstRow() - row, 0));
        EXPECT_EQ(d.Sent(mark),
                  (MessageList{"90" + key.substr(2, 3) + " 7F", "80" + key.substr(2, 3) + " 00"}));
    }
}

TEST(BoardEditingTest, APressOnTheClosingCornerDrawsInTheLastVisibleCell) {
    WindowDriver w;
    // The last pixel in both directions must map to the last visible column and the last visible
    // row.
    const QPoint corner(w.View().W() - 1, w.View().H() - 1);
    w.Press(corner);
    w.Release(corner);
    const int step = w.View().FirstStep() + w.View().ViewLastCol();
    EXPECT_EQ(Cells(w.CurrentSong(), 0, 0, LastGridStep),
              NoteCells(step, step, w.View().FirstRow() + w.View().ViewLastRow()));
}

TEST(BoardEditingTest, TheDragPreviewRepaintsOnlyItsRow) {
    WindowDriver w;
    // copy() detaches the snapshot, because BoardImage returns the live image that the preview
    // draws on.
    const QImage before = w.BoardImage().copy();
    const int redraws = w.Redraws();
    w.PressCell(3, 5);
    w.DragTo(WindowDriver::CellPoint(4, 5));
    w.DragTo(WindowDriver::CellPoint(5, 5));
    // The preview does not count as a board redraw.
    EXPECT_EQ(w.Redraws(), redraws);
    // The preview: an outline in the edit track's colour from the press to the pointer; above and
    // below the pressed row the board is as it was.
    const QImage& image = w.BoardImage();
    // The mask drops the alpha byte before comparing with the track colour. x = 50 is the left
    // part of cell 3 and x = 94 (line below) is the right part of cell 5, so the outline spans
    // from the press to the pointer.
    EXPECT_EQ(image.pixel(16 * 3 + 2, 16 * 5 + 8) & 0xFFFFFFu, TrackColors[0].Rgb());
    EXPECT_EQ(image.pixel(16 * 5 + 14, 16 * 5 + 8) & 0xFFFFFFu, TrackColors[0].Rgb());
    const int width = image.width();
    // Only view row 5 (y 80 to 95) may differ; rows above and below are compared with the
    // snapshot.
    EXPECT_EQ(image.copy(0, 0, width, 16 * 5), before.copy(0, 0, width, 16 * 5));
    EXPECT_EQ(image.copy(0, 16 * 6, width, image.height() - 16 * 6),
              before.copy(0, 16 * 6, width, image.height() - 16 * 6));
    w.Release(WindowDriver::CellPoint(5, 5));
    EXPECT_EQ(w.Redraws(), redraws + 1) << "the release redraws the board";
}

// A board left alone lets its image go: the next paint shows the same board, and a drag preview
// after another rest draws on the board as it stood.
TEST(BoardEditingTest, ABoardAtRestLetsItsImageGoAndComesBackUnchanged) {
    Song song;
    PutNote(song, 0, 60, 2, 6, 3);
    WindowDriver w(song);
    const BoardController& board = std::as_const(w.Window()).BoardView();
    // Waits up to 10 s for the board to reach its resting state.
    const auto rest = [&] { return QTest::qWaitFor([&] { return board.Resting(); }, 10000); };
    const auto shown = [&] {
        // The on-screen widget is grabbed and converted to RGB32 so that both images compare in
        // one format.
        return w.Board()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    const QImage before = shown();
    ASSERT_TRUE(rest());
    // Showing the board after a rest must rebuild the same picture and leave the resting state.
    EXPECT_EQ(shown(), before) << "painted again after its rest";
    EXPECT_FALSE(board.Resting());
    ASSERT_TRUE(rest());
    w.PressCell(3, 5);
    w.DragTo(WindowDriver::CellPoint(5, 5));
    const QImage& image = w.BoardImage();
    EXPECT_EQ(image.pixel(16 * 5 + 14, 16 * 5 + 8) & 0xFFFFFFu, TrackColors[0].Rgb());
    const int width = image.width();
    // After a second rest, the preview is drawn over the rebuilt image, so everything above the
    // pressed row still matches the first picture.
    EXPECT_EQ(image.copy(0, 0, width, 16 * 5), before.copy(0, 0, width, 16 * 5));
    w.Release(WindowDriver::CellPoint(5, 5));
    EXPECT_EQ(Cells(w.CurrentSong(), 0, 3, 5), NoteCells(3, 5, w.View().FirstRow() + 5));
}

TEST(BoardEditingTest, ARightPressErasesTheWholeNoteAlsoOutOfView) {
    Song song;
    // One long note in the edit track, steps 5 to 80, wider than the view; track 1 holds a short
    // note on the same row.
    PutNote(song, 0, 60, 5, 80, 3);
    PutNote(song, 1, 60, 30, 31, 3);
    WindowDriver w(song);
    auto* bar = w.Control<QScrollBar>(QStringLiteral("HScroll1"));
    // Scrolls 20 steps, so view column c is step 20 + c and part of the long note lies on each
    // side of the view.
    bar->setValue(bar->value() + 20);
    ASSERT_EQ(w.View().FirstStep(), 20);
    ASSERT_LT(w.View().FirstStep() + w.View().ViewLastCol(), 80);
    const int row = ViewRow(w, 60);
    ASSERT_EQ(w.CellColour(5, row), TrackColors[0].Rgb());

    const std::size_t mark = w.SentCount();
    // View column 5 is step 25; the right press removes the edit track's note covering that step,
    // whatever row is pressed.
    w.PressCell(5, 0, Qt::RightButton); // a continuation, in another row
    Song expected = song;
    // The whole note is expected gone, including steps 5 to 19 before the view and those past its
    // end, with instruments reset to 0.
    for (int s = 5; s <= 80; ++s) {
        expected.NoteGrid[0][s] = EmptyCell;
        expected.InstGrid[0][s] = 0;
    }
    EXPECT_EQ(w.CurrentSong().NoteGrid, expected.NoteGrid);
    EXPECT_EQ(w.CurrentSong().InstGrid, expected.InstGrid);
    EXPECT_NE(w.CellColour(5, row), TrackColors[0].Rgb()) << "redrawn";
    w.Release(WindowDriver::CellPoint(5, 0), Qt::RightButton);
    EXPECT_EQ(w.CurrentSong().NoteGrid, expected.NoteGrid);
    // Erasing sounds nothing.
    EXPECT_TRUE(w.Sent(mark).empty());

    // Where the edit track holds nothing, a right press changes nothing and draws nothing.
    const int redraws = w.Redraws();
    // View column 10 is step 30, where only track 1 has a note; the edit track is empty there, so
    // neither the grid nor the redraw count changes.
    w.ClickCell(10, row, Qt::RightButton); // track 2's note
    EXPECT_EQ(w.CurrentSong().NoteGrid, expected.NoteGrid);
    EXPECT_EQ(w.Redraws(), redraws);
}

TEST(BoardEditingTest, TheInsertionToolSetsThePositionAndMovesTheMarker) {
    WindowDriver w;
    ASSERT_TRUE(w.ColumnHolds(0, InsertMarkColor));
    w.ChooseTool(InsertionPositionTool);
    const std::pair<int, Qt::MouseButton> presses[] = {
        {7, Qt::LeftButton}, {12, Qt::RightButton}, {2, Qt::MiddleButton}};
    // The marker starts in column 0 (checked above), so the first click must clear it from there.
    int before = 0;
    for (const auto& [col, button] : presses) {
        w.ClickCell(col, 6, button);
        // Every button sets the position to the clicked step; the marker moves to the new column
        // and leaves the previous one.
        EXPECT_EQ(w.Edit().InsertPos, w.View().FirstStep() + col);
        EXPECT_TRUE(w.ColumnHolds(col, InsertMarkColor)) << col;
        EXPECT_FALSE(w.ColumnHolds(before, InsertMarkColor)) << before;
        before = col;
    }
    // The tool draws no notes.
    EXPECT_EQ(Cells(w.CurrentSong(), 0, 0, LastGridStep), std::vector<std::string>{});
}

TEST(BoardEditingTest, SelectAreaMakesMovesAndClearsTheSelection) {
    WindowDriver w;
    w.ChooseTool(SelectAreaTool);
    auto selection = [&w] { return std::pair(w.Edit().SelStart, w.Edit().SelEnd); };

    w.PressCell(3, 2);
    // On the press only the start is set; the end stays -1 until the release.
    EXPECT_EQ(selection(), std::pair(3, -1)) << "while the button is held";
    w.DragTo(WindowDriver::CellPoint(5, 2));
    w.DragTo(WindowDriver::CellPoint(8, 2));
    w.Release(WindowDriver::CellPoint(8, 2));
    EXPECT_EQ(selection(), std::pair(3, 8));
    EXPECT_TRUE(w.ColumnHolds(5, SelectionColor));
    EXPECT_FALSE(w.ColumnHolds(9, SelectionColor));

    w.DragCells(5, 12, 2); // right of the start: the end moves
    EXPECT_EQ(selection(), std::pair(3, 12));
    w.DragCells(6, 4, 2); // the release left of the press stays at the press
    EXPECT_EQ(selection(), std::pair(3, 6));
    w.DragCells(3, 3, 2);
    EXPECT_EQ(selection(), std::pair(3, 3));
    w.DragCells(1, 2, 2); // left of the start: a new one
    EXPECT_EQ(selection(), std::pair(1, 2));

    // Past the right edge: the selection ends at the last visible column.
    w.PressCell(4, 2);
    // The end is clamped to the last visible column; the press at 4 lies right of the start 1, so
    // the start stays.
    w.DragTo({w.View().W() + 12, 16 * 2 + 8});
    w.Release({w.View().W() + 12, 16 * 2 + 8});
    EXPECT_EQ(selection(), std::pair(1, w.View().ViewLastCol()));

    // A right click clears both ends to -1 and leaves the insertion position at 0.
    w.ClickCell(9, 2, Qt::RightButton);
    EXPECT_EQ(selection(), std::pair(-1, -1));
    EXPECT_FALSE(w.ColumnHolds(1, SelectionColor));
    EXPECT_EQ(w.Edit().InsertPos, 0);
}

TEST(BoardEditingTest, ARulerPressSetsTheInsertionPositionInEveryTool) {
    for (int tool : {DrawTool, InsertionPositionTool, SelectAreaTool}) {
        SCOPED_TRACE(tool);
        WindowDriver w;
        w.SelectSteps(2, 4);
        w.ChooseTool(tool);
        // Ruler presses set the insertion position with either button and leave the selection and
        // the tool as they were.
        PressRuler(w, 9);
        EXPECT_EQ(w.Edit().InsertPos, w.View().FirstStep() + 9);
        EXPECT_TRUE(w.ColumnHolds(9, InsertMarkColor));
        PressRuler(w, 13, Qt::RightButton);
        EXPECT_EQ(w.Edit().InsertPos, w.View().FirstStep() + 13);
        EXPECT_EQ(w.Edit().SelStart, 2);
        EXPECT_EQ(w.Edit().SelEnd, 4);
        EXPECT_EQ(w.Edit().ToolMode, tool);
    }
}

TEST(BoardEditingTest, TheRulerAndTheBoardTakePressesOverTheirWholeWidthAfterAResize) {
    WindowDriver w;
    w.Window().resize(w.Window().width() + 400, w.Window().height() + 100);
    // The view follows the resize through the event loop, so the test waits for it instead of
    // reading it at once.
    ASSERT_TRUE(WindowDriver::WaitFor([&] { return w.View().ViewLastCol() > 50; }));
    const int last = w.View().ViewLastCol();
    PressRuler(w, last);
    // The first step is still 0 here, so the step equals the column.
    EXPECT_EQ(w.Edit().InsertPos, last);
    w.ClickCell(last, w.View().ViewLastRow());
    // A start cell holds its grid row, so the value of the drawn cell is the grid row of the
    // pressed view row.
    EXPECT_EQ(w.CurrentSong().NoteGrid[0][last], w.View().FirstRow() + w.View().ViewLastRow());
}

TEST(BoardEditingTest, TheHoverLabelShowsTheEditTrackInstrumentAndChangesByColumn) {
    Song song;
    PutNote(song, 0, 60, 2, 4, 40);
    PutNote(song, 0, 20, 8, 8, 131);
    PutNote(song, 1, 60, 6, 6, 73);
    WindowDriver w(song);
    QLabel* label = InstLabel(w);

    w.HoverCell(3, 1);
    EXPECT_EQ(label->text(), QStringLiteral("40 Violin"));
    // A sentinel text shows whether a later hover rewrites the label.
    label->setText(QStringLiteral("unchanged"));
    w.HoverCell(3, 9);
    // Hovering another row in column 3, then x 49 in the same column, must leave the label alone:
    // it changes only when the column changes.
    w.Hover({16 * 3 + 1, 3});
    EXPECT_EQ(label->text(), QStringLiteral("unchanged")) << "moves within a column";

    const std::pair<int, const char*> columns[] = {
        {6, ""}, {8, "131 Acoustic Snare"}, {4, "40 Violin"}, {11, ""}, {2, "40 Violin"}};
    for (const auto& [col, text] : columns) {
        w.HoverCell(col, 5);
        EXPECT_EQ(label->text(), QString::fromLatin1(text)) << col;
    }

    // Only the Draw tool shows it.
    w.ChooseTool(SelectAreaTool);
    w.HoverCell(8, 5);
    // The label still holds the Draw tool's last text, "40 Violin" from column 2.
    EXPECT_EQ(label->text(), QStringLiteral("40 Violin"));
}

TEST(BoardEditingTest, ToolsOneAndTwoShowTheCrosshair) {
    WindowDriver w;
    // Going back to Draw at the end shows that the arrow cursor is restored after a crosshair
    // tool.
    const std::pair<int, Qt::CursorShape> tools[] = {{InsertionPositionTool, Qt::CrossCursor},
                                                     {DrawTool, Qt::ArrowCursor},
                                                     {SelectAreaTool, Qt::CrossCursor},
                                                     {DrawTool, Qt::ArrowCursor}};
    for (const auto& [tool, shape] : tools) {
        w.ChooseTool(tool);
        EXPECT_EQ(w.Edit().ToolMode, tool);
        // The tool's FunctionBut_N button must be checked as well.
        EXPECT_TRUE(w.Button(QStringLiteral("FunctionBut_%1").arg(tool))->isChecked());
        EXPECT_EQ(w.Board()->cursor().shape(), shape) << tool;
    }
}

// A song that plays for minutes: a note at the start and one near the end, at the slowest tempo.
Song LongSong() {
    Song song;
    song.Tempo = MinTempo;
    PutNote(song, 0, 60, 0, 2, 40);
    // The note near the end keeps playback running throughout the test.
    PutNote(song, 0, 60, 900, 900, 40);
    return song;
}

TEST(BoardEditingTest, WhilePlayingPressesAndReleasesChangeNothingButHoverWorks) {
    for (int tool : {DrawTool, InsertionPositionTool, SelectAreaTool}) {
        SCOPED_TRACE(tool);
        WindowDriver w(LongSong());
        w.SelectSteps(5, 7);
        w.ChooseTool(tool);
        const std::size_t mark = w.SentCount();
        w.Click(QStringLiteral("PlayAndStop_0"));
        ASSERT_TRUE(w.Window().IsPlaying());
        // Waits for the first note so that playback has really started before the presses.
        ASSERT_TRUE(w.WaitForSent("90 43 7F", mark)) << "the first note plays";
        // With the first step at 0, view columns equal steps for the checks below.
        ASSERT_EQ(w.View().FirstStep(), 0);
        const Song song = w.CurrentSong();
        const EditState edit = w.Edit();

        const int row = 10; // key 127 - (FirstRow + 10): no note of the song
        w.DragCells(10, 14, row);
        w.ClickCell(0, row, Qt::RightButton);
        w.ClickCell(20, row, Qt::MiddleButton);
        PressRuler(w, 25);

        // Drags, clicks on every button and ruler presses leave the song, the insertion position
        // and the selection unchanged.
        EXPECT_EQ(w.CurrentSong(), song);
        EXPECT_EQ(w.Edit().InsertPos, edit.InsertPos);
        EXPECT_EQ(w.Edit().SelStart, edit.SelStart);
        EXPECT_EQ(w.Edit().SelEnd, edit.SelEnd);
        const std::string key =
            ShortMessageHex(NoteOnMessage(0, 127 - w.View().FirstRow() - row, 0));
        // Playback may send other notes. Only note-on and note-off messages whose key matches the
        // pressed row are forbidden; substr(2, 4) compares the key together with the spaces around
        // it, and the channel is not compared.
        for (const std::string& message : w.Sent(mark)) {
            const bool isNote = message[0] == '8' || message[0] == '9';
            EXPECT_FALSE(isNote && message.substr(2, 4) == key.substr(2, 4)) << message;
        }

        // Hover still works while playing: column 6 lies between the two notes and column 1 inside
        // the first.
        if (tool == DrawTool) {
            w.HoverCell(6, 3);
            EXPECT_EQ(InstLabel(w)->text(), QString());
            w.HoverCell(1, 3);
            EXPECT_EQ(InstLabel(w)->text(), QStringLiteral("40 Violin"));
        }
        // None of the presses stopped playback.
        EXPECT_TRUE(w.Window().IsPlaying());
    }
}

} // namespace
} // namespace tolvane
