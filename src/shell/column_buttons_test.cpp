/*
 * Drives the real window to check the column commands: Copy, Cut, both Pastes, Insert Space, the
 * transpose buttons, and Flip and Reverse Notes from the menu. Each operation case performs its
 * command in the window and applies the matching editing-layer function to a copy of the song,
 * edit state and clipboard. The test then compares song, selection, insertion position, tool,
 * redraw count, sent messages and focus. A hidden track must come through every command unchanged.
 */
#include "test_support/window_driver.h"

#include "editing/column_operations.h"
#include "editing/note_transforms.h"
#include "shell/ruler_overlay.h"
#include "test_support/note_fixtures.h"

#include <QAction>

#include <gtest/gtest.h>

#include <vector>

#include <optional>

namespace tolvane {
namespace {

using testing_notes::PutNote;

// Presses the middle of view column col on the ruler, at 16 pixels a column: col 3 gives x 56.
void PressRuler(const WindowDriver& w, int col) {
    w.ClickOn(w.Control<RulerOverlay>(QStringLiteral("TopBarOverlay")), QPoint(16 * col + 8, 8));
}

// Notes on tracks 1 and 2 over the first steps, and on track 3, which the tests hide.
Song ColumnSong() {
    Song song;
    PutNote(song, 0, 60, 2, 4, 40);
    // A single-step note on row 0, the edge that the transpose test wraps across.
    PutNote(song, 0, 0, 6, 6, 3);
    PutNote(song, 0, 127, 8, 9, 4);
    PutNote(song, 1, 62, 3, 7, 5);
    PutNote(song, 2, 64, 1, 9, 6);
    return song;
}
// The track whose note spans steps 1 to 9; each operation case hides it and then checks it step by
// step.
constexpr int HiddenTrack = 2;

TEST(ColumnButtonsTest, CopyAndCutClearTheSelectionAndChooseTheInsertionTool) {
    for (const char* button : {"CopyBut", "CutBut"}) {
        SCOPED_TRACE(button);
        WindowDriver w(ColumnSong());
        w.SelectSteps(2, 4);
        // The draw tool is chosen first so that the switch to the insertion tool can be seen.
        w.ChooseTool(DrawTool);
        // Column 3 lies inside the selected steps 2 to 4, so it shows the selection colour before
        // the click.
        ASSERT_TRUE(w.ColumnHolds(3, SelectionColor));
        w.Click(QString::fromLatin1(button));
        EXPECT_EQ(w.Edit().SelStart, -1);
        EXPECT_EQ(w.Edit().SelEnd, -1);
        EXPECT_FALSE(w.ColumnHolds(3, SelectionColor));
        EXPECT_EQ(w.Edit().ToolMode, InsertionPositionTool);
        EXPECT_TRUE(w.Button(QStringLiteral("FunctionBut_1"))->isChecked());
        EXPECT_FALSE(w.Button(QStringLiteral("FunctionBut_0"))->isChecked());
        EXPECT_EQ(w.Board()->cursor().shape(), Qt::CrossCursor);
        EXPECT_TRUE(w.Board()->hasFocus());
    }
}

TEST(ColumnButtonsTest, CopyAndCutWithoutASelectionChangeNothing) {
    for (const char* button : {"CopyBut", "CutBut"}) {
        SCOPED_TRACE(button);
        WindowDriver w(ColumnSong());
        const int redraws = w.Redraws();
        w.Click(QString::fromLatin1(button));
        EXPECT_TRUE(w.CurrentSong() == ColumnSong());
        EXPECT_EQ(w.Edit().ToolMode, DrawTool);
        EXPECT_TRUE(w.Button(QStringLiteral("FunctionBut_0"))->isChecked());
        EXPECT_EQ(w.Board()->cursor().shape(), Qt::ArrowCursor);
        EXPECT_EQ(w.Redraws(), redraws) << "no redraw";

        // Nor did it fill the clipboard: a paste empties the step at the insertion position.
        PressRuler(w, 3);
        w.Click(QStringLiteral("PasteBut"));
        Song expected = ColumnSong();
        EditState edit;
        edit.InsertPos = 3;
        // An empty clipboard, because Copy and Cut never filled it; track 1's note over steps 3 to
        // 7 then loses step 3.
        PasteOverwrite(expected, edit, Clipboard());
        EXPECT_EQ(expected.NoteGrid[1][3], EmptyCell);
        EXPECT_TRUE(w.CurrentSong() == expected);
    }
}

// Exactly one of button and menuItem is set; apply does to the expected song what the command
// should do in the window.
struct OperationCase {
    const char* name;
    std::optional<std::pair<int, int>> selection; // view columns
    bool copyFirst;
    std::optional<int> insertAt; // view column, set on the ruler
    const char* button;          // or
    const char* menuItem;
    std::function<void(Song&, EditState&, Clipboard&)> apply;
};

// Any name other than mFlipNotes gives the Reverse Notes item.
QAction* MenuItem(WindowDriver& w, const std::string& name) {
    return name == "mFlipNotes" ? w.Window().Menu().mFlipNotes : w.Window().Menu().mReverseNotes;
}

// Each command by its button or menu item, and what the editing layer does for it.
std::vector<OperationCase> OperationCases() {
    return {
        {"Paste (Overwrite)", std::pair(2, 4), true, 8, "PasteBut", nullptr,
         [](Song& s, EditState& e, Clipboard& c) { PasteOverwrite(s, e, c); }},
        {"Paste (Insert)", std::pair(3, 6), true, 5, "PasteIntoBut", nullptr,
         [](Song& s, EditState& e, Clipboard& c) { PasteInsert(s, e, c); }},
        {"Cut", std::pair(3, 4), false, std::nullopt, "CutBut", nullptr,
         [](Song& s, EditState& e, Clipboard& c) { Cut(s, e, c); }},
        {"Insert Space", std::nullopt, false, 3, "InsertColumnBut", nullptr,
         [](Song& s, EditState& e, Clipboard&) { InsertSpace(s, e); }},
        {"Transpose up", std::nullopt, false, std::nullopt, "TransposeBut_1", nullptr,
         [](Song& s, EditState& e, Clipboard&) { Transpose(s, e, TransposeUpIndex); }},
        {"Transpose down a selection", std::pair(3, 6), false, std::nullopt, "TransposeBut_0",
         nullptr, [](Song& s, EditState& e, Clipboard&) { Transpose(s, e, TransposeDownIndex); }},
        {"Flip Notes", std::pair(3, 8), false, std::nullopt, nullptr, "mFlipNotes",
         [](Song& s, EditState& e, Clipboard&) { FlipNotes(s, e); }},
        {"Reverse Notes", std::nullopt, false, std::nullopt, nullptr, "mReverseNotes",
         [](Song& s, EditState& e, Clipboard&) { ReverseNotes(s, e); }},
        {"Reverse Notes of a selection", std::pair(3, 7), false, std::nullopt, nullptr,
         "mReverseNotes", [](Song& s, EditState& e, Clipboard&) { ReverseNotes(s, e); }},
    };
}

TEST(ColumnButtonsTest, EachOperationChangesTheSongAsTheEditingLayerDoesAndRedraws) {
    for (const OperationCase& c : OperationCases()) {
        SCOPED_TRACE(c.name);
        WindowDriver w(ColumnSong());
        // Hidden before the snapshot below, so window and expected state start out the same.
        w.Click(QStringLiteral("TrackHide_%1").arg(HiddenTrack));
        if (c.selection) {
            w.SelectSteps(c.selection->first, c.selection->second);
        }
        Song expected = w.CurrentSong();
        EditState edit = w.Edit();
        Clipboard clipboard;
        if (c.copyFirst) {
            w.Click(QStringLiteral("CopyBut"));
            // Mirrors the Copy button on the expected side, filling the local clipboard that the
            // paste cases then use.
            Copy(expected, edit, clipboard);
        }
        if (c.insertAt) {
            PressRuler(w, *c.insertAt);
            // The ruler press turns a view column into a step by adding the first visible step.
            edit.InsertPos = w.View().FirstStep() + *c.insertAt;
        }
        // The insertion positions must agree before the command, or the comparison after it would
        // mean nothing.
        ASSERT_EQ(w.Edit().InsertPos, edit.InsertPos);
        const int tool = w.Edit().ToolMode;
        // Messages counted up to here are left out of the check below, so only what the command
        // sent is seen.
        const std::size_t mark = w.SentCount();

        const int redraws = w.Redraws();
        if (c.button != nullptr) {
            w.Click(QString::fromLatin1(c.button));
        } else {
            MenuItem(w, c.menuItem)->trigger();
        }
        c.apply(expected, edit, clipboard);
        // Guards against a case whose command leaves the song as it was and so would pass without
        // showing anything.
        EXPECT_FALSE(expected == ColumnSong()) << "a case that shows nothing";
        EXPECT_TRUE(w.CurrentSong() == expected);
        EXPECT_EQ(w.Edit().SelStart, edit.SelStart);
        EXPECT_EQ(w.Edit().SelEnd, edit.SelEnd);
        EXPECT_EQ(w.Edit().InsertPos, edit.InsertPos);
        // Cut is the only command here that switches to the insertion tool.
        EXPECT_EQ(w.Edit().ToolMode, std::string(c.name) == "Cut" ? InsertionPositionTool : tool);
        EXPECT_GT(w.Redraws(), redraws) << "redrawn";
        EXPECT_TRUE(w.Sent(mark).empty());
        EXPECT_TRUE(w.Board()->hasFocus());
        for (int s = 0; s <= LastGridStep; ++s) {
            ASSERT_EQ(w.CurrentSong().NoteGrid[HiddenTrack][s],
                      ColumnSong().NoteGrid[HiddenTrack][s])
                << "the hidden track moved at step " << s;
        }
    }
}

TEST(ColumnButtonsTest, TheTransposeButtonsMoveThePitchOneSemitone) {
    WindowDriver w(ColumnSong());
    w.Click(QStringLiteral("TransposeBut_1")); // "Move All Notes Up One"
    // The transpose moved the start cell from 60 to 59, and step 3, still inside the note, reads
    // 1059.
    EXPECT_EQ(w.CurrentSong().NoteGrid[0][2], 59);
    EXPECT_EQ(w.CurrentSong().NoteGrid[0][3], 1059);
    w.Click(QStringLiteral("TransposeBut_0")); // "Move All Notes Down One"
    w.Click(QStringLiteral("TransposeBut_0"));
    // Two moves down from 59 give 61.
    EXPECT_EQ(w.CurrentSong().NoteGrid[0][2], 61);
    EXPECT_EQ(w.CurrentSong().NoteGrid[0][6], 1) << "row 0 went up to 127 and down again twice";
}

} // namespace
} // namespace tolvane
