/*
 * Turns board mouse events into edits and previews. Press records the gesture's button and cell,
 * then hands off to the tool's press. Move either refreshes the hover label or redraws a drag
 * preview over the row strip or board picture that the press saved through the host. Release
 * writes the note or the selection end and repaints. Song changes go only through the host's
 * ChangeSong calls, and sounds started at a press stop at its release or at CancelGesture.
 */
#include "editing/board_mouse.h"

#include "editing/note_drawing.h"
#include "editing/note_velocity.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace tolvane {
namespace {

// Far beyond any board, and small enough that the cell index stays an int.
constexpr double PixelLimit = 1.0e6;

// A view whose last column or row is negative shows no cells, and the handlers then return early.
bool IsShown(const ViewWindow& view) {
    return view.ViewLastCol >= 0 && view.ViewLastRow >= 0;
}

// A press on the closing grid line at the right or bottom edge acts on the last visible cell.
int VisibleCol(const ViewWindow& view, int col) {
    return std::clamp(col, 0, view.ViewLastCol);
}
int VisibleRow(const ViewWindow& view, int row) {
    return std::clamp(row, 0, view.ViewLastRow);
}

int GridStep(int step) {
    return std::clamp(step, 0, LastGridStep);
}

// The nearest whole pixel of a coordinate, halves to even, held within PixelLimit.
int WholePixel(double pixel) {
    if (!std::isfinite(pixel)) {
        return 0;
    }
    const double held = std::clamp(pixel, -PixelLimit, PixelLimit);
    double whole = std::floor(held);
    const double fraction = held - whole;
    // Halves go to the even neighbour: 2.5 stays 2, 3.5 becomes 4, and -0.5 (floor -1, odd)
    // becomes 0.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) {
        whole += 1.0;
    }
    return static_cast<int>(whole);
}

} // namespace

int CellIndexOfPixel(double pixel) {
    return CellScale().IndexAt(pixel);
}

// The last cell whose grid line lies at or left of the pixel: Edge(k) <= p exactly when
// k s <= 16 p + 15.
int CellScale::IndexAt(double pixel) const {
    const int whole = WholePixel(pixel);
    // A negative pixel is measured as a distance and the index negated, so the integer division
    // rounds alike on both sides of zero.
    const int distance = whole < 0 ? -whole : whole;
    const int index = (PerPixel * distance + PerPixel - 1) / sixteenths_;
    return whole < 0 ? -index : index;
}

void BoardMouse::ChooseTool(int index) {
    if (index < DrawTool || index > SelectAreaTool) {
        return;
    }
    edit_.ToolMode = index;
    host_.SetPointer(index == DrawTool ? PointerShape::Arrow : PointerShape::Crosshair);
}

void BoardMouse::Press(const ViewWindow& view, bool playing, const BoardMouseEvent& event) {
    if (playing || !IsShown(view)) {
        return;
    }
    // Another button pressed while the gesture's button is still held is ignored. The same button
    // again, or a gesture button no longer held, means its release was missed, so the old gesture
    // is cancelled first.
    if (MouseIsDown) {
        const bool releaseMissed =
            event.Button == gestureButton_ || (event.Buttons & gestureButton_) == 0;
        if (!releaseMissed) {
            return;
        }
        CancelGesture();
    }
    MouseIsDown = true;
    gestureButton_ = event.Button;
    MouseCol = VisibleCol(view, view.Cells.Columns.IndexAt(event.X));
    MouseRow = VisibleRow(view, view.Cells.Rows.IndexAt(event.Y));
    switch (edit_.ToolMode) {
    case DrawTool:
        PressDraw(view, event.Button);
        break;
    case InsertionPositionTool:
        // This tool only moves InsertPos and repaints; the gesture stays open until the release,
        // which does nothing more for it.
        edit_.InsertPos = GridStep(view.FirstStep + MouseCol);
        host_.DrawBoard();
        break;
    case SelectAreaTool:
        PressSelect(view, event.Button);
        break;
    default:
        break;
    }
}

void BoardMouse::PressDraw(const ViewWindow& view, int button) {
    if (button == LeftButton) {
        const int track = edit_.EditTrack;
        const int row = view.FirstRow + MouseRow;
        // The pressed pitch sounds only on a visible track and a valid row; pressedPitch_
        // remembers it so a release or a cancel can stop it.
        if (!edit_.IsHidden(track) && IsRow(row)) {
            host_.SendNoteOn(track, row);
            pressedPitch_ = SoundingNote{track, row, 0};
        }
        PressCol = MouseCol;
        AuditionStepOn(view);
        // The strip of this view row is saved before the preview is drawn on it, so each drag move
        // can restore it with PutRow.
        host_.GetRow(MouseRow);
        FillBox(view.Cells.Inside(MouseCol, MouseRow), BoxColour::Background);
        OutlineBox(view.Cells.NoteBar(MouseCol, MouseCol, MouseRow), BoxColour::EditTrack);
        AnchorCol = MouseCol;
    } else if (button == RightButton) {
        std::optional<StepRange> erased;
        // erased stays empty when EraseNoteAt returns no span, and then the column and the board
        // are left as they are.
        host_.ChangeSong("Erase Note", [&](Song& song) {
            erased = EraseNoteAt(song, edit_, view.FirstStep + MouseCol);
        });
        if (!erased) {
            return;
        }
        // MouseCol moves to the view column just after the erased note's last step.
        MouseCol = erased->Last + 1 - view.FirstStep;
        host_.DrawBoard();
    }
}

void BoardMouse::PressSelect(const ViewWindow& view, int button) {
    if (button == LeftButton) {
        const int step = GridStep(view.FirstStep + MouseCol);
        // A press before the current selection's start, or with no selection, starts a new one. A
        // press at or after SelStart keeps that start and only sets a new end at release.
        const bool startsNew = !edit_.HasSelection() || step < edit_.SelStart;
        if (startsNew) {
            edit_.ClearSelection();
        }
        // The board is repainted and saved by GetBox before SelStart changes, so the saved picture
        // is taken with the old start or none.
        host_.DrawBoard();
        host_.GetBox();
        OutlineSelectionPreview(view, MouseCol);
        AnchorCol = MouseCol;
        if (startsNew) {
            edit_.SelStart = step;
        }
    } else if (button == RightButton) {
        edit_.ClearSelection();
        host_.DrawBoard();
    }
}

void BoardMouse::OutlineSelectionPreview(const ViewWindow& view, int lastCol) {
    const CellScale& columns = view.Cells.Columns;
    OutlineBox({columns.Edge(MouseCol), 0, columns.Edge(lastCol + 1), view.BoardHeight - 1},
               BoxColour::Selection);
}

// A box that a narrow zoom leaves without pixels is not drawn.
void BoardMouse::FillBox(const PixelBox& box, BoxColour colour) {
    if (!box.IsEmpty()) {
        host_.FillBox(box.X1, box.Y1, box.X2, box.Y2, colour);
    }
}

void BoardMouse::OutlineBox(const PixelBox& box, BoxColour colour) {
    if (!box.IsEmpty()) {
        host_.OutlineBox(box.X1, box.Y1, box.X2, box.Y2, colour);
    }
}

void BoardMouse::Move(const ViewWindow& view, bool playing, const BoardMouseEvent& event) {
    const bool anyHeld = event.Buttons != 0;
    // While playing, only a buttonless move in the Draw tool goes on, to keep the hover label
    // live.
    if (playing && (anyHeld || edit_.ToolMode != DrawTool)) {
        return;
    }
    // Buttons held with no gesture running belong to a press this class did not take, so the drag
    // is ignored.
    if (!MouseIsDown && anyHeld) {
        return;
    }
    if (!IsShown(view)) {
        return;
    }
    if (edit_.ToolMode == DrawTool && !anyHeld) {
        Hover(view, event.X);
        return;
    }
    // Only a drag with the left button alone, in a gesture the left button began, draws a preview.
    if (event.Buttons != LeftButton || gestureButton_ != LeftButton) {
        return;
    }
    if (edit_.ToolMode == DrawTool) {
        if (!DragTo(view, event.X)) {
            return;
        }
        host_.PutRow(MouseRow);
        const PixelBox bar = view.Cells.NoteBar(MouseCol, DragCol, MouseRow);
        const PixelBox inside = view.Cells.Inside(MouseCol, MouseRow);
        // The fill runs from the pressed cell's inside corner to the bar's far corner, clearing
        // the cells the bar covers before it is outlined.
        FillBox({inside.X1, inside.Y1, bar.X2, bar.Y2}, BoxColour::Background);
        OutlineBox(bar, BoxColour::EditTrack);
    } else if (edit_.ToolMode == SelectAreaTool) {
        if (!DragTo(view, event.X)) {
            return;
        }
        host_.PutBox();
        OutlineSelectionPreview(view, DragCol);
    }
}

void BoardMouse::Hover(const ViewWindow& view, double x) {
    HoverCol = VisibleCol(view, view.Cells.Columns.IndexAt(x));
    if (HoverCol == LastHoverCol) {
        return;
    }
    ShowInstLabel(view);
    LastHoverCol = HoverCol;
}

// The label tells the instrument and velocity of the edit track's note in column HoverCol.
void BoardMouse::ShowInstLabel(const ViewWindow& view) {
    const int track = edit_.EditTrack;
    const int step = view.FirstStep + HoverCol;
    std::optional<int> instrument;
    int velocity = DefaultVelocity;
    // The label stays empty, with DefaultVelocity, unless the track and step are in range and the
    // cell holds a note with a valid instrument.
    if (IsTrackNumber(track) && IsGridStep(step) && HoldsNote(song_.NoteGrid[track][step])) {
        const int value = song_.InstGrid[track][step];
        if (IsInstrument(value)) {
            instrument = value;
            velocity = VelocityAt(song_, track, step).value_or(DefaultVelocity);
        }
    }
    host_.SetInstLabel(instrument, velocity);
}

void BoardMouse::VelocityWheel(const ViewWindow& view, bool playing, double x, int delta) {
    if (playing || MouseIsDown || !IsShown(view) || delta == 0) {
        return;
    }
    const int col = VisibleCol(view, view.Cells.Columns.IndexAt(x));
    const int step = view.FirstStep + col;
    const std::optional<StepRange> note = NoteSpanAt(song_, edit_.EditTrack, step);
    if (!note) {
        return;
    }
    // The key is the same for every column of one note and differs between notes or tracks, so
    // turns over one note can share a history step.
    const std::string key =
        "velocity " + std::to_string(edit_.EditTrack) + ":" + std::to_string(note->First);
    host_.ChangeSongMerging("Velocity", key,
                            [&](Song& song) { ChangeVelocityAt(song, edit_, step, delta); });
    host_.DrawBoard();
    // Setting both hover columns keeps the next hover move over this column from sending the label
    // again.
    HoverCol = col;
    LastHoverCol = col;
    ShowInstLabel(view);
}

// Returns false when the pointer is still in the column of the last handled move.
bool BoardMouse::DragTo(const ViewWindow& view, double x) {
    const int col = view.Cells.Columns.IndexAt(x);
    DragCol = col;
    if (col == LastDragCol) {
        return false;
    }
    LastDragCol = col;
    // With MouseCol 3 and ViewLastCol 10, a pointer in column 1 gives DragCol 3 and one in column
    // 14 gives DragCol 10, while LastDragCol keeps the raw 1 or 14.
    DragCol = std::max(std::min(DragCol, view.ViewLastCol), MouseCol);
    return true;
}

void BoardMouse::Release(const ViewWindow& view, bool playing, const BoardMouseEvent& event) {
    // A release of a button other than the gesture's, or with no gesture running, is ignored,
    // matching the presses ignored while a gesture runs.
    if (playing || !MouseIsDown || event.Button != gestureButton_) {
        return;
    }
    MouseIsDown = false;
    gestureButton_ = 0;
    if (edit_.ToolMode == DrawTool) {
        ReleaseDraw(view, event);
    } else if (edit_.ToolMode == SelectAreaTool && event.Button == LeftButton) {
        ReleaseSelect(view, event);
    }
}

void BoardMouse::ReleaseDraw(const ViewWindow& view, const BoardMouseEvent& event) {
    MouseCol = view.Cells.Columns.IndexAt(event.X);
    // The right-button erase already changed the song at its press, so its release only updates
    // MouseCol.
    if (event.Button != LeftButton) {
        return;
    }
    MouseCol = std::min(MouseCol, view.ViewLastCol);
    PressedPitchOff();
    AuditionStepOff();
    // The note runs from the anchor column to the release column. A release left of the anchor,
    // say anchor 5 and release 2, draws only column 5.
    MouseCol = std::max(MouseCol, AnchorCol);
    host_.ChangeSong("Draw Note", [&](Song& song) {
        DrawNote(song, edit_, view.FirstStep + AnchorCol, view.FirstStep + MouseCol,
                 view.FirstRow + MouseRow);
    });
    host_.DrawBoard();
}

void BoardMouse::ReleaseSelect(const ViewWindow& view, const BoardMouseEvent& event) {
    MouseCol = std::max(std::min(view.Cells.Columns.IndexAt(event.X), view.ViewLastCol), AnchorCol);
    if (edit_.HasSelection()) {
        // SelEnd is never before SelStart, which may be a start kept from an earlier selection.
        edit_.SelEnd = std::max(GridStep(view.FirstStep + MouseCol), edit_.SelStart);
    }
    host_.DrawBoard();
}

void BoardMouse::RulerPress(const ViewWindow& view, bool playing, double x) {
    if (playing || !IsShown(view)) {
        return;
    }
    edit_.InsertPos = GridStep(view.FirstStep + VisibleCol(view, view.Cells.Columns.IndexAt(x)));
    host_.DrawBoard();
}

void BoardMouse::AuditionStepOn(const ViewWindow& view) {
    // Any chord still sounding is stopped first, so chord_ holds only the notes of this audition.
    AuditionStepOff();
    const int step = view.FirstStep + PressCol;
    if (!IsGridStep(step)) {
        return;
    }
    for (int t = 0; t < TrackCount; ++t) {
        if (edit_.IsHidden(t) || t == edit_.EditTrack) {
            continue;
        }
        const Cell cell = song_.NoteGrid[t][step];
        if (!HoldsNote(cell)) {
            continue;
        }
        const SoundingNote note{t, RowOf(cell), song_.InstGrid[t][step]};
        host_.SendProgram(note.Track, note.Instrument);
        host_.SendNoteOn(note.Track, note.Row);
        chord_.push_back(note);
    }
}

// The program goes out again before each note-off: a percussion note is switched off on the
// channel and key its program gave it.
void BoardMouse::AuditionStepOff() {
    for (const SoundingNote& note : chord_) {
        host_.SendProgram(note.Track, note.Instrument);
        host_.SendNoteOff(note.Track, note.Row);
    }
    chord_.clear();
}

void BoardMouse::PressedPitchOff() {
    if (pressedPitch_) {
        host_.SendNoteOff(pressedPitch_->Track, pressedPitch_->Row);
        pressedPitch_.reset();
    }
}

void BoardMouse::CancelGesture() {
    PressedPitchOff();
    AuditionStepOff();
    // A selection whose SelEnd is still negative has had no release set its end, so it is dropped.
    if (edit_.HasSelection() && edit_.SelEnd < 0) {
        edit_.ClearSelection();
    }
    MouseIsDown = false;
    gestureButton_ = 0;
}

} // namespace tolvane
