/*
 * Drives BoardMouse through press, drag, release, hover and ruler gestures. Each test checks what
 * it asks of its host and what it leaves in the song and edit state. RecordingHost turns each host
 * call into one line of text, so an expected run of sound, save, restore, box and redraw calls
 * compares as a vector of strings. Take drains that log, so each check sees only the calls since
 * the previous one. Events are built from view cell coordinates through Px, and drawn notes carry
 * the fixture's track 0 instrument, 24.
 */
#include "editing/board_mouse.h"

#include "test_support/note_fixtures.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace tolvane {
namespace {

using testing_notes::InstCells;
using testing_notes::NoteCells;
using testing_notes::PutNote;

using Calls = std::vector<std::string>;

// Short colour words keep the expected box strings compact; a value outside the three cases yields
// "?".
std::string ColourName(BoxColour colour) {
    switch (colour) {
    case BoxColour::Background:
        return "back";
    case BoxColour::EditTrack:
        return "edit";
    case BoxColour::Selection:
        return "blue";
    }
    return "?";
}

// Formats a box call as "kind x1,y1-x2,y2 colour", for example "fill 49,33-63,47 back" for the
// inside of view cell (3, 2) at 16 pixels a cell.
std::string Box(const char* kind, int x1, int y1, int x2, int y2, BoxColour colour) {
    return std::string(kind) + " " + std::to_string(x1) + "," + std::to_string(y1) + "-" +
           std::to_string(x2) + "," + std::to_string(y2) + " " + ColourName(colour);
}

// Records every call as one line of text.
class RecordingHost : public BoardMouseHost {
public:
    void SendNoteOn(int track, int row) override { Add("on", track, row); }
    void SendNoteOff(int track, int row) override { Add("off", track, row); }
    void SendProgram(int track, int instrument) override { Add("program", track, instrument); }
    void GetRow(int viewRow) override { Add("getrow", viewRow); }
    void PutRow(int viewRow) override { Add("putrow", viewRow); }
    void GetBox() override { calls.push_back("getbox"); }
    void PutBox() override { calls.push_back("putbox"); }
    void FillBox(int x1, int y1, int x2, int y2, BoxColour colour) override {
        calls.push_back(Box("fill", x1, y1, x2, y2, colour));
    }
    void OutlineBox(int x1, int y1, int x2, int y2, BoxColour colour) override {
        calls.push_back(Box("outline", x1, y1, x2, y2, colour));
    }
    void DrawBoard() override { calls.push_back("draw"); }
    // Records the change's label and then applies the change to `song` at once, so a test can read
    // the song's grids right after a gesture; `song` must point at a live song before any gesture
    // edits it.
    void ChangeSong(std::string_view label, const std::function<void(Song&)>& change) override {
        changes.emplace_back(label);
        change(*song);
    }
    // The velocity is appended only when it differs from 127, so labels of full-velocity notes
    // read just "label 40" or "label none".
    void SetInstLabel(std::optional<int> instrument, int velocity) override {
        calls.push_back((instrument ? "label " + std::to_string(*instrument) : "label none") +
                        (velocity != 127 ? " velocity " + std::to_string(velocity) : ""));
    }
    // Any shape other than Arrow is logged as the cross.
    void SetPointer(PointerShape shape) override {
        calls.push_back(shape == PointerShape::Arrow ? "pointer arrow" : "pointer cross");
    }

    // Returns the calls logged so far and leaves the log empty, so consecutive checks never see
    // each other's calls; tests also call it only to discard the calls of a setup gesture.
    Calls Take() { return std::exchange(calls, {}); }

    Calls calls;
    Song* song = nullptr;
    std::vector<std::string> changes; // the labels of the song's changes, in order

private:
    void Add(const char* kind, int a) {
        calls.push_back(std::string(kind) + " " + std::to_string(a));
    }
    void Add(const char* kind, int a, int b) {
        calls.push_back(std::string(kind) + " " + std::to_string(a) + " " + std::to_string(b));
    }
};

// The start-up view: 40 columns by 25 rows, rows 55..79.
constexpr ViewWindow StartView{0, 55, 39, 24, 401};

// The centre of a cell, in board pixels.
double Px(int cell) {
    // Cell 3 gives 16 * 3 + 8 = 56, midway between its grid lines at 48 and 64, so rounding can
    // never carry it into a neighbouring cell.
    return CellPixels * cell + 8.0;
}

// As these tests use it, `button` is the button that changed in this event and `buttons` the set
// held after it: a press holds its own button, a release holds none, and a drag holds LeftButton
// with no button changed.
BoardMouseEvent At(double x, double y, int button, int buttons) {
    return {x, y, button, buttons};
}
// A press reports its button both as the changed one and as the only one held; ReleaseAt reports
// it changed with nothing held.
BoardMouseEvent PressAt(int col, int row, int button) {
    return At(Px(col), Px(row), button, button);
}
BoardMouseEvent ReleaseAt(int col, int row, int button) {
    return At(Px(col), Px(row), button, 0);
}
// A move with the left button held and no button changing, as in a draw or selection drag.
BoardMouseEvent DragTo(int col, int row) {
    return At(Px(col), Px(row), 0, LeftButton);
}
// A move with no button held, always over view row 3; hover reacts to the column only, so the row
// makes no difference.
BoardMouseEvent HoverAt(int col) {
    return At(Px(col), Px(3), 0, 0);
}

class BoardMouseTest : public testing::Test {
protected:
    // Track 0 is the edit track here: pressed pitches sound on it and drawn notes land in its
    // grids with instrument 24.
    BoardMouseTest() {
        song.TrackInst[0] = 24;
        // ChangeSong applies every edit through this pointer, so it must be set before any gesture
        // changes the song.
        host.song = &song;
    }

    Song song;
    EditState edit;
    RecordingHost host;
    BoardMouse mouse{song, edit, host};
};

TEST(CellIndexTest, RoundsHalvesToEvenThenTruncates) {
    struct Case {
        double pixel;
        int cell;
    };
    for (const Case c : {Case{0.0, 0},
                         {15.4, 0},
                         {15.5, 1},
                         {14.5, 0},
                         {16.5, 1},
                         {31.5, 2},
                         {47.5, 3},
                         {-5.0, 0},
                         {-8.5, 0},
                         {-20.0, -1},
                         {640.0, 40}}) {
        EXPECT_EQ(CellIndexOfPixel(c.pixel), c.cell) << c.pixel;
    }
}

// Select Area and Insertion Position each show the cross and Draw shows the arrow; choosing 3
// changes neither the mode nor the pointer, so only three pointer calls are logged.
TEST_F(BoardMouseTest, ChoosingAToolSetsTheModeAndPointer) {
    mouse.ChooseTool(SelectAreaTool);
    mouse.ChooseTool(InsertionPositionTool);
    mouse.ChooseTool(DrawTool);
    mouse.ChooseTool(3);
    EXPECT_EQ(edit.ToolMode, DrawTool);
    EXPECT_EQ(host.Take(), (Calls{"pointer cross", "pointer cross", "pointer arrow"}));
}

// A press sounds the pressed pitch on the edit track and the chord of every other visible track at
// that step. Each other track's program goes before its note, a continuation sounds its row, and
// hidden track 4 is skipped. The press saves view row 2 (getrow) and draws a one-step bar. Only
// the release writes the note into the grid, as one change labelled Draw Note.
TEST_F(BoardMouseTest, PressDragReleaseDrawsTheNoteWithTheChordOfVisibleTracks) {
    PutNote(song, {1, 1, 4, 40, 33}); // held at step 3: a continuation of row 40
    PutNote(song, {2, 3, 1, 0, 130}); // row 0 is auditioned like any row
    PutNote(song, {4, 3, 1, 50, 7});  // hidden
    edit.SetHidden(4, true);

    // View row 2 of StartView is pitch row 55 + 2 = 57, at step 3.
    mouse.Press(StartView, false, PressAt(3, 2, LeftButton));
    // The background fill covers the inside of cell (3, 2), from 16 * 3 + 1 = 49 to 16 * 4 - 1 =
    // 63, and the edit-colour bar runs from 16 * 3 + 2 = 50 to 16 * 4 - 2 = 62.
    EXPECT_EQ(host.Take(),
              (Calls{"on 0 57", "program 1 33", "on 1 40", "program 2 130", "on 2 0", "getrow 2",
                     "fill 49,33-63,47 back", "outline 50,34-62,46 edit"}));
    EXPECT_TRUE(mouse.MouseIsDown);

    mouse.Move(StartView, false, DragTo(5, 2));
    mouse.Move(StartView, false, At(Px(5) + 3, Px(9), 0, LeftButton)); // same column
    mouse.Move(StartView, false, DragTo(6, 2));
    // Each change of column restores the saved row and then draws the wider bar, ending at 16 * 6
    // - 2 = 94 for column 5 and 110 for column 6. The move to another row within column 5 logs
    // nothing, and the note keeps the pressed row.
    EXPECT_EQ(host.Take(),
              (Calls{"putrow 2", "fill 49,33-94,46 back", "outline 50,34-94,46 edit", "putrow 2",
                     "fill 49,33-110,46 back", "outline 50,34-110,46 edit"}));
    // Nothing reaches the grid before the release.
    EXPECT_EQ(song.NoteGrid[0][3], EmptyCell);

    // The release silences the same pitches in the same order, resending each other track's
    // program before its note off, then redraws the board.
    mouse.Release(StartView, false, ReleaseAt(6, 2, LeftButton));
    EXPECT_EQ(host.Take(),
              (Calls{"off 0 57", "program 1 33", "off 1 40", "program 2 130", "off 2 0", "draw"}));
    EXPECT_FALSE(mouse.MouseIsDown);
    // Steps 3 to 6 hold a start cell of row 57 followed by continuations, 1000 + 57 = 1057, with
    // empty cells (-1) on either side.
    EXPECT_EQ(NoteCells(song, 0, 2, 7), (std::vector<int>{-1, 57, 1057, 1057, 1057, -1}));
    EXPECT_EQ(InstCells(song, 0, 3, 6), (std::vector<int>{24, 24, 24, 24}));
    EXPECT_EQ(host.changes, (std::vector<std::string>{"Draw Note"}));
}

// A drag left of the pressed column does not extend the note backwards. The bar stays on column 5
// alone (81 to 94), and even a release at a negative x writes a single step of row 55 at step 5.
TEST_F(BoardMouseTest, DraggingLeftOfThePressGivesAOneStepNote) {
    mouse.Press(StartView, false, PressAt(5, 0, LeftButton));
    host.Take();
    mouse.Move(StartView, false, DragTo(2, 0));
    EXPECT_EQ(host.Take(), (Calls{"putrow 0", "fill 81,1-94,14 back", "outline 82,2-94,14 edit"}));
    mouse.Release(StartView, false, At(-40.0, Px(0), LeftButton, 0));
    EXPECT_EQ(NoteCells(song, 0, 4, 6), (std::vector<int>{-1, 55, -1}));
}

// Columns of this view start at step 100, as the expected cells show. A drag to column 45 is held
// at column 39, so the bar ends at 16 * 40 - 2 = 638 and the note covers steps 137 to 139.
TEST_F(BoardMouseTest, DraggingPastTheRightEdgeStopsAtTheLastVisibleColumn) {
    const ViewWindow view{100, 55, 39, 24, 401};
    mouse.Press(view, false, PressAt(37, 1, LeftButton));
    host.Take();
    mouse.Move(view, false, DragTo(45, 1));
    EXPECT_EQ(host.Take(),
              (Calls{"putrow 1", "fill 593,17-638,30 back", "outline 594,18-638,30 edit"}));
    mouse.Release(view, false, ReleaseAt(50, 1, LeftButton));
    EXPECT_EQ(NoteCells(song, 0, 136, 140), (std::vector<int>{-1, 56, 1056, 1056, -1}));
}

// The edit track's note of row 60 covers steps 2 to 9, and drawing row 58 over steps 4 and 5
// replaces those cells. The old note's steps 2 and 3 stay, and its steps 6 to 9 restart as a note
// of their own with a start cell of 60.
TEST_F(BoardMouseTest, DrawingOverAnotherNoteOfTheEditTrackKeepsItsTail) {
    PutNote(song, {0, 2, 8, 60, 5});
    mouse.Press(StartView, false, PressAt(4, 3, LeftButton));
    mouse.Release(StartView, false, ReleaseAt(5, 3, LeftButton));
    EXPECT_EQ(NoteCells(song, 0, 2, 10),
              (std::vector<int>{60, 1060, 58, 1058, 60, 1060, 1060, 1060, -1}));
}

// With the edit track hidden, neither the press nor the release logs a note on or off.
TEST_F(BoardMouseTest, HiddenEditTrackDoesNotSoundThePressedPitch) {
    edit.Hidden.set(0); // only a project loaded by other means could leave it so
    mouse.Press(StartView, false, PressAt(0, 0, LeftButton));
    mouse.Release(StartView, false, ReleaseAt(0, 0, LeftButton));
    for (const std::string& call : host.Take()) {
        // rfind from position 0 can match only at the start, so these assert that no logged call
        // begins with "on" or "off".
        EXPECT_NE(call.rfind("on", 0), 0u) << call;
        EXPECT_NE(call.rfind("off", 0), 0u) << call;
    }
}

// A right press erases the whole edit-track note under the pressed step, whatever the pressed row,
// as one change labelled Erase Note. The step here is 10 in a view starting at step 10, and the
// erase includes the note's steps 8 and 9 left of the view. The same note on track 1 stays, and
// one redraw follows.
TEST_F(BoardMouseTest, RightPressErasesTheWholeNoteAlsoOutOfView) {
    const ViewWindow view{10, 55, 39, 24, 401};
    PutNote(song, {0, 8, 5, 70, 5});
    PutNote(song, {1, 8, 5, 70, 5});

    mouse.Press(view, false, PressAt(0, 20, RightButton));
    EXPECT_EQ(host.Take(), (Calls{"draw"}));
    EXPECT_EQ(NoteCells(song, 0, 7, 13), (std::vector<int>(7, -1)));
    EXPECT_EQ(song.NoteGrid[1][8], 70);
    EXPECT_EQ(mouse.MouseCol, 3);
    EXPECT_EQ(host.changes, (std::vector<std::string>{"Erase Note"}));

    // The release after an erase logs nothing but still ends the gesture.
    mouse.Release(view, false, ReleaseAt(0, 20, RightButton));
    EXPECT_TRUE(host.Take().empty());
    EXPECT_FALSE(mouse.MouseIsDown);
}

// Only the edit track counts: track 1's note at step 4 is not erased, and with nothing erased
// there is neither a redraw nor a change.
TEST_F(BoardMouseTest, RightPressOnAnEmptyStepDoesNotRedraw) {
    PutNote(song, {1, 4, 1, 70, 5});
    const Song before = song;
    mouse.Press(StartView, false, PressAt(4, 6, RightButton));
    mouse.Release(StartView, false, ReleaseAt(4, 6, RightButton));
    EXPECT_TRUE(host.Take().empty());
    EXPECT_EQ(song, before);
}

// Each button is pressed on the column equal to its own value, so the expected 200 + button also
// checks that the column is added to the view's first step. Every press redraws once and the
// releases log nothing.
TEST_F(BoardMouseTest, InsertionPositionToolSetsInsertPosWithAnyButton) {
    const ViewWindow view{200, 55, 39, 24, 401};
    edit.ToolMode = InsertionPositionTool;
    for (const int button : {LeftButton, RightButton, MiddleButton}) {
        mouse.Press(view, false, PressAt(button, 0, button));
        mouse.Release(view, false, ReleaseAt(button, 0, button));
        EXPECT_EQ(edit.InsertPos, 200 + button);
    }
    EXPECT_EQ(host.Take(), (Calls{"draw", "draw", "draw"}));
}

// A press right of SelStart in Select Area keeps the selection, redraws and saves the board
// (getbox). It then outlines the pressed column from its left grid line, 16 * 12 = 192, to its
// right one, 208, over the board's full height.
TEST_F(BoardMouseTest, SelectAreaPressRightOfSelStartMovesTheEnd) {
    edit.ToolMode = SelectAreaTool;
    edit.SelStart = 10;
    edit.SelEnd = 15;

    mouse.Press(StartView, false, PressAt(12, 4, LeftButton));
    EXPECT_EQ(host.Take(), (Calls{"draw", "getbox", "outline 192,0-208,400 blue"}));
    EXPECT_EQ(edit.SelStart, 10);
    EXPECT_EQ(edit.SelEnd, 15);

    mouse.Move(StartView, false, DragTo(14, 4));
    // The drag restores the saved board (putbox) and outlines from 192 to the right line of column
    // 14, 16 * 15 = 240.
    EXPECT_EQ(host.Take(), (Calls{"putbox", "outline 192,0-240,400 blue"}));
    // SelEnd comes from where the button is released, even left of where the drag went: a release
    // over column 11 gives SelEnd 12.
    mouse.Release(StartView, false, ReleaseAt(11, 4, LeftButton));
    EXPECT_EQ(host.Take(), (Calls{"draw"}));
    EXPECT_EQ(edit.SelStart, 10);
    EXPECT_EQ(edit.SelEnd, 12);
}

// A press left of SelStart begins a fresh selection at the pressed step, with SelEnd -1 until the
// release; releasing past the right edge ends it at the view's last column, 39.
TEST_F(BoardMouseTest, SelectAreaPressLeftOfSelStartStartsANewSelection) {
    edit.ToolMode = SelectAreaTool;
    edit.SelStart = 10;
    edit.SelEnd = 15;

    mouse.Press(StartView, false, PressAt(5, 4, LeftButton));
    EXPECT_EQ(edit.SelStart, 5);
    EXPECT_EQ(edit.SelEnd, -1);
    mouse.Release(StartView, false, ReleaseAt(60, 4, LeftButton));
    EXPECT_EQ(edit.SelStart, 5);
    EXPECT_EQ(edit.SelEnd, 39);
}

// In Select Area the right button clears the selection and redraws once.
TEST_F(BoardMouseTest, SelectAreaRightButtonClearsTheSelection) {
    edit.ToolMode = SelectAreaTool;
    edit.SelStart = 10;
    edit.SelEnd = 15;
    mouse.Press(StartView, false, PressAt(12, 4, RightButton));
    mouse.Release(StartView, false, ReleaseAt(12, 4, RightButton));
    EXPECT_FALSE(edit.HasSelection());
    EXPECT_EQ(host.Take(), (Calls{"draw"}));
}

// Hover labels the edit track's instrument at the column under the pointer. Steps 3 and 4 of the
// note with instrument 40 both give "label 40", and step 6, where only track 1 has a note, gives
// "label none". A move within column 3 logs nothing, while every change of column logs a label,
// even one that repeats.
TEST_F(BoardMouseTest, HoverLabelChangesOnlyOnEnteringAnotherColumn) {
    PutNote(song, {0, 3, 2, 60, 40});
    PutNote(song, {1, 6, 1, 60, 12});

    mouse.Move(StartView, false, HoverAt(3));
    mouse.Move(StartView, false, At(Px(3) + 5, Px(20), 0, 0));
    mouse.Move(StartView, false, HoverAt(4));
    mouse.Move(StartView, false, HoverAt(6));
    mouse.Move(StartView, false, HoverAt(7));
    EXPECT_EQ(host.Take(), (Calls{"label 40", "label 40", "label none", "label none"}));
}

// With another tool chosen, hovering over a note logs no label.
TEST_F(BoardMouseTest, HoverOnlyInTheDrawTool) {
    PutNote(song, {0, 3, 1, 60, 40});
    edit.ToolMode = SelectAreaTool;
    mouse.Move(StartView, false, HoverAt(3));
    EXPECT_TRUE(host.Take().empty());
}

// While playing, no press, drag, release or ruler press in any tool, with either button, logs
// anything. The song, InsertPos, selection and MouseIsDown stay as they were, yet hover in the
// Draw tool still labels the note.
TEST_F(BoardMouseTest, WhilePlayingPressesAndReleasesChangeNothingButHoverWorks) {
    PutNote(song, {0, 3, 2, 60, 40});
    const Song before = song;
    edit.SelStart = 1;
    edit.SelEnd = 2;

    for (const int tool : {DrawTool, InsertionPositionTool, SelectAreaTool}) {
        edit.ToolMode = tool;
        for (const int button : {LeftButton, RightButton}) {
            mouse.Press(StartView, true, PressAt(3, 1, button));
            mouse.Move(StartView, true, DragTo(8, 1));
            mouse.Release(StartView, true, ReleaseAt(8, 1, button));
        }
        mouse.RulerPress(StartView, true, Px(9));
    }
    EXPECT_TRUE(host.Take().empty());
    EXPECT_EQ(song, before);
    EXPECT_EQ(edit.InsertPos, 0);
    EXPECT_EQ(edit.SelStart, 1);
    EXPECT_EQ(edit.SelEnd, 2);
    EXPECT_FALSE(mouse.MouseIsDown);

    edit.ToolMode = DrawTool;
    mouse.Move(StartView, true, HoverAt(3));
    EXPECT_EQ(host.Take(), (Calls{"label 40"}));
}

// A drag and a release with no earlier press on the board neither draw nor write anything.
TEST_F(BoardMouseTest, ReleaseWithoutAPressOnTheBoardIsIgnored) {
    mouse.Move(StartView, false, DragTo(8, 1));
    mouse.Release(StartView, false, ReleaseAt(8, 1, LeftButton));
    EXPECT_TRUE(host.Take().empty());
    EXPECT_EQ(song.NoteGrid, Song{}.NoteGrid);
}

// This view ends at step 960 + 39 = 999 and pitch row 103 + 24 = 127. A press exactly on the
// closing grid lines, x = 640 and y = 400, is held at the last visible cell (39, 24). So the note
// sounds and lands at row 127 on step 999, and the insertion position becomes 999.
TEST_F(BoardMouseTest, PressOnTheClosingLineActsOnTheLastVisibleCell) {
    const ViewWindow view{960, 103, 39, 24, 401};
    mouse.Press(view, false, At(16.0 * 40, 16.0 * 25, LeftButton, LeftButton));
    EXPECT_EQ(host.Take().front(), "on 0 127");
    EXPECT_EQ(mouse.MouseCol, 39);
    EXPECT_EQ(mouse.MouseRow, 24);
    mouse.Release(view, false, At(16.0 * 40, 16.0 * 25, LeftButton, 0));
    EXPECT_EQ(NoteCells(song, 0, 998, 1000), (std::vector<int>{-1, 127, -1}));

    edit.ToolMode = InsertionPositionTool;
    mouse.Press(view, false, At(16.0 * 40, 0, LeftButton, LeftButton));
    EXPECT_EQ(edit.InsertPos, 999);
}

// Erasing from the closing line removes the note starting at step 999, both of its cells.
TEST_F(BoardMouseTest, RightPressOnTheClosingLineErasesTheLastVisibleStep) {
    const ViewWindow view{960, 103, 39, 24, 401};
    PutNote(song, {0, 999, 2, 5, 5});
    mouse.Press(view, false, At(16.0 * 40, 0, RightButton, RightButton));
    EXPECT_EQ(NoteCells(song, 0, 999, 1000), (std::vector<int>{-1, -1}));
}

// Ruler presses set InsertPos from the pixel's column in any tool and leave the selection alone,
// each redrawing once. 16 * 7 + 3 = 115 lies in column 7, giving 107, and 5000 is held at column
// 39, giving 139.
TEST_F(BoardMouseTest, RulerPressSetsInsertPosInAnyToolAndKeepsTheSelection) {
    const ViewWindow view{100, 55, 39, 24, 401};
    edit.ToolMode = SelectAreaTool;
    edit.SelStart = 3;
    edit.SelEnd = 9;
    mouse.RulerPress(view, false, 16.0 * 7 + 3);
    EXPECT_EQ(edit.InsertPos, 107);
    mouse.RulerPress(view, false, 16.0 * 2 - 0.5); // 31.5 rounds to 32
    EXPECT_EQ(edit.InsertPos, 102);
    mouse.RulerPress(view, false, 5000.0);
    EXPECT_EQ(edit.InsertPos, 139);
    EXPECT_EQ(host.Take(), (Calls{"draw", "draw", "draw"}));
    EXPECT_EQ(edit.SelStart, 3);
    EXPECT_EQ(edit.SelEnd, 9);
}

// During a left draw, a right press and its release neither erase the note at step 10 nor log
// anything. The left release then ends the draw with the pitches of the original press, 57 and the
// chord note 44 with its program 9.
TEST_F(BoardMouseTest, AnotherButtonDuringADrawGestureIsIgnored) {
    PutNote(song, {0, 10, 2, 60, 40});
    PutNote(song, {1, 3, 1, 44, 9});
    mouse.Press(StartView, false, PressAt(3, 2, LeftButton));
    host.Take();

    mouse.Press(StartView, false, At(Px(10), Px(2), RightButton, LeftButton | RightButton));
    mouse.Release(StartView, false, At(Px(10), Px(2), RightButton, LeftButton));
    EXPECT_TRUE(host.Take().empty());
    EXPECT_EQ(song.NoteGrid[0][10], 60);

    mouse.Release(StartView, false, ReleaseAt(4, 2, LeftButton));
    EXPECT_EQ(host.Take(), (Calls{"off 0 57", "program 1 9", "off 1 44", "draw"}));
    EXPECT_EQ(NoteCells(song, 0, 3, 4), (std::vector<int>{57, 1057}));
}

// A new press while MouseIsDown is still set first silences the unfinished draw's pitches without
// writing its note, then begins the new gesture, which the next release ends.
TEST_F(BoardMouseTest, APressAfterAMissedReleaseSilencesTheOldGestureFirst) {
    PutNote(song, {1, 3, 1, 44, 9});
    mouse.Press(StartView, false, PressAt(3, 2, LeftButton));
    host.Take();

    mouse.Press(StartView, false, PressAt(8, 1, RightButton));
    EXPECT_EQ(host.Take(), (Calls{"off 0 57", "program 1 9", "off 1 44"}));
    EXPECT_TRUE(mouse.MouseIsDown);
    mouse.Release(StartView, false, ReleaseAt(8, 1, RightButton));
    EXPECT_FALSE(mouse.MouseIsDown);
    EXPECT_EQ(song.NoteGrid[0][3], EmptyCell);
}

// The release silences the pitches sounded at the press, 57 and 44, even though the view passed
// with it is scrolled to other steps and rows.
TEST_F(BoardMouseTest, ViewScrolledDuringTheDrawStillSilencesWhatThePressSounded) {
    PutNote(song, {1, 3, 1, 44, 9});
    mouse.Press(StartView, false, PressAt(3, 2, LeftButton));
    host.Take();
    const ViewWindow scrolled{20, 60, 39, 24, 401};
    mouse.Release(scrolled, false, ReleaseAt(3, 2, LeftButton));
    EXPECT_EQ(host.Take(), (Calls{"off 0 57", "program 1 9", "off 1 44", "draw"}));
}

// CancelGesture drops a selection opened by a press, SelStart 5 with no end yet, and ends the
// gesture.
TEST_F(BoardMouseTest, CancelGestureClearsAHalfMadeSelection) {
    edit.ToolMode = SelectAreaTool;
    mouse.Press(StartView, false, PressAt(5, 4, LeftButton));
    ASSERT_EQ(edit.SelStart, 5);
    mouse.CancelGesture();
    EXPECT_FALSE(edit.HasSelection());
    EXPECT_FALSE(mouse.MouseIsDown);
}

} // namespace
} // namespace tolvane
