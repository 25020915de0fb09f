#pragma once

#include "board/board_surface.h"
#include "board/row_labels.h"
#include "board/view_model.h"
#include "board/wheel_scroll.h"
#include "board/wheel_zoom.h"
#include "editing/board_mouse.h"
#include "editing/edit_state.h"

#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QScrollBar;
class QWheelEvent;
class QWidget;

namespace tolvane {

class BoardWidget;
class ChannelSender;
class RowLabelBar;
class RulerOverlay;
class ShapeWidget;
class SongDocument;

// The widgets around the board that follow the view.
struct BoardWidgets {
    QWidget* Client = nullptr; // the window's client area, parent of the ruler labels
    BoardWidget* MusicBox = nullptr;
    RowLabelBar* SideBar = nullptr;
    QList<QLabel*>* TopBar = nullptr;
    RulerOverlay* TopBarOverlay = nullptr;
    ShapeWidget* Shape1 = nullptr;
    ShapeWidget* Shape2 = nullptr;
    QScrollBar* HScroll1 = nullptr;
    QScrollBar* VScroll1 = nullptr;
    QLabel* InstLabel = nullptr;
};

// The board and everything that follows its view: the image and its drawing, the side bar, the
// ruler, the two scroll bars, fitting them to the window, the play cursor, and the mouse editing
// on the board, whose previews and sounds it carries out and whose changes go to the document.
//
// Every repaint of the board goes through Redraw. Until the board is first painted on the screen a
// repaint is only noted, and the first paint draws it once. A board left alone for a while (no
// drawing, no gesture, no play cursor moving) lets its image go, since the screen keeps what was
// shown: the next paint or drawing on it makes the image again.
class BoardController : public QObject, private BoardMouseHost {
    Q_OBJECT
public:
    // `busy` tells whether the board belongs to play, which then ignores presses.
    BoardController(SongDocument& document, EditState& edit, ChannelSender& sender,
                    std::function<bool()> busy, QObject* parent = nullptr);

    // The board's image, drawn again first when it was let go at rest.
    const BoardSurface& Surface() {
        RestoreImage();
        return surface_;
    }

    // The widgets are made after the board's image, which the board widget shows; from here on the
    // controller follows the scroll bars and the mouse on the board and the ruler.
    void Attach(const BoardWidgets& widgets);

    // The board rests: its image is let go until it is painted or drawn on again.
    bool Resting() const { return surface_.Released(); }
    const ViewModel& View() const { return view_; }
    const std::vector<bool>& RowIsSharp() const { return rowIsSharp_; }
    int CursorCol() const { return cursorCol_; }
    // How many times the whole board has been drawn.
    int Redraws() const { return redraws_; }

    bool UseAlpha() const { return useAlpha_; }
    void SetUseAlpha(bool useAlpha) { useAlpha_ = useAlpha; }

    // Repaints the whole board from the song, the view and the edit state (DrawBoard).
    void Redraw();
    // The row names of the visible rows.
    void FillSideBar();

    // Fits the board to the window's inner size in pixels: sizes, scroll bars, side bar, ruler,
    // and a full redraw.
    void FitTo(int innerWidth, int innerHeight);

    // The zoom, from the View menu, the wheel with Ctrl and the settings. Each fits the board to
    // the window at the new zoom, as FitTo does, and reports ZoomChanged; none acts while a
    // gesture on the board is under way. The keys keep the insertion marker where it stands when
    // it is in view, else the view's first step; the wheel keeps the step (row) under the pointer.
    void ZoomIn() { ZoomSteps(1, std::nullopt); }
    void ZoomOut() { ZoomSteps(-1, std::nullopt); }
    // Steps and rows 16 pixels again.
    void ActualSize();
    // The widest zoom that shows every step the visible tracks use, or all 1,001 of an empty song.
    void WholeSong();
    // `notches` places along the step widths, around board pixel `pointerX` or as the keys do.
    void ZoomSteps(int notches, std::optional<double> pointerX);
    // `notches` places along the row heights, around board pixel `pointerY`.
    void ZoomRows(int notches, double pointerY);
    // The zoom remembered from the last run, before the window is first shown.
    void SetZoom(const CellGrid& cells);

    // Return to Start's view: from step 0, redrawn, the horizontal bar following.
    void ShowFromFirstStep();
    // New's view: the horizontal bar to its first step; its Change processing lays out the ruler
    // without a repaint, which the caller makes.
    void ScrollToFirstStepWithoutRedraw();

    // The insertion position moved to `insertPos` (step entry): the view moves to it when it is
    // outside the view, and the board is redrawn.
    void ShowInsertionPosition(int insertPos);
    // Play starts: the view moves to the start position when that is outside it, the board is
    // redrawn without a cursor, and the cursor has no saved column yet.
    void ShowPlayStart(int insertPos);
    // After a step was sent: puts back the previous cursor column, pages the view when the play
    // position has passed its right edge (or, when a loop went back, has left the view on either
    // side), saves the new column and draws the cursor. While a gesture on the board is under way
    // (editing during play) the cursor waits; the first step after it redraws the board.
    void AdvanceCursor(int playStep);

    // Mouse editing.
    void ChooseTool(int index) { mouse_.ChooseTool(index); }
    bool GestureUnderWay() const { return mouse_.MouseIsDown; }
    // Switches off what the gesture under way sounds and ends it without writing anything.
    void CancelGesture() { mouse_.CancelGesture(); }

signals:
    // The zoom changed (not by SetZoom).
    void ZoomChanged();

protected:
    // The mouse wheel over the board; with Alt it changes a note's velocity instead.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ConnectWidgets();
    // Everything that follows the view's size and zoom, after a fit or a zoom.
    void ApplyView();
    void Zoom(const CellGrid& cells, double anchorX, double anchorY);
    int KeyAnchorX() const;
    void LayoutRuler();
    void ApplyScrollBars();
    void HScroll1Change(bool scrollByPlayer);
    void VScroll1Change();
    // Moves the horizontal bar from code; its Change processing runs when the value changes.
    void SetHScroll1Value(int value, bool scrollByPlayer = false);
    void ShowImage();
    void Draw();
    // Draws the board again when it was let go at rest, before anything reads or draws on it.
    void RestoreImage();
    void Rest();
    ViewWindow Window() const;

    // BoardMouseHost
    void SendNoteOn(int track, int row) override;
    void SendNoteOff(int track, int row) override;
    void SendProgram(int track, int instrument) override;
    void GetRow(int viewRow) override;
    void PutRow(int viewRow) override;
    void GetBox() override;
    void PutBox() override;
    void FillBox(int x1, int y1, int x2, int y2, BoxColour colour) override;
    void OutlineBox(int x1, int y1, int x2, int y2, BoxColour colour) override;
    void DrawBoard() override { Redraw(); }
    void ChangeSong(std::string_view label, const std::function<void(Song&)>& change) override;
    void ChangeSongMerging(std::string_view label, std::string_view mergeKey,
                           const std::function<void(Song&)>& change) override;
    void SetInstLabel(std::optional<int> instrument, int velocity) override;
    // Alt+wheel: 8 a notch, with Shift 1.
    void TurnVelocity(const QWheelEvent& wheel);
    void SetPointer(PointerShape shape) override;

    Color ColourOf(BoxColour colour) const;

    SongDocument& document_;
    EditState& edit_;
    ChannelSender& sender_;
    std::function<bool()> busy_;
    BoardWidgets w_;

    ViewModel view_;
    BoardSurface surface_;
    RowLabels labels_;
    std::vector<bool> rowIsSharp_;
    bool useAlpha_ = false;
    BoardMouse mouse_;

    bool shown_ = false;         // the board has been painted on the screen
    bool redrawPending_ = false; // a repaint was asked for before that
    int redraws_ = 0;
    QTimer rest_; // from the last drawing to letting the image go

    // The play cursor: its visible column, and whether a clean column has been saved under it
    // during this play.
    int cursorCol_ = 0;
    bool cursorSaved_ = false;
    int lastPlayStep_ = -1;   // the step the cursor was last drawn for in this play
    bool cursorHeld_ = false; // steps came while a gesture held the back buffer

    WheelScroll wheel_;
    WheelZoom wheelZoom_;
    int velocityWheelRest_ = 0; // parts of a notch turned with Alt
};

} // namespace tolvane
