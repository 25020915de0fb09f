#pragma once

#include "board/board_surface.h"
#include "board/row_labels.h"
#include "board/view_model.h"
#include "editing/board_mouse.h"
#include "editing/edit_state.h"
#include "midi/channel_sender.h"
#include "song/song.h"

#include <QList>
#include <QObject>

#include <vector>

class QComboBox;
class QLabel;
class QScrollBar;
class QWidget;

namespace tolvane {

class BoardWidget;
class RowLabelBar;
class RulerOverlay;
class ShapeWidget;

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
    QComboBox* Combo1 = nullptr; // the instrument texts the hover label shows
};

// The board and everything that follows its view: the image and its drawing, the side bar, the
// ruler, the two scroll bars, fitting them to the window, the play cursor, and the mouse editing
// on the board, whose previews and sounds it carries out.
class BoardController : public QObject, private BoardMouseHost {
    Q_OBJECT
public:
    BoardController(Song& song, EditState& edit, ChannelSender& sender, QObject* parent = nullptr);

    // The widgets are made after the board's image, which the board widget shows.
    void Attach(const BoardWidgets& widgets) { w_ = widgets; }

    ViewModel view;
    BoardSurface surface;
    RowLabels labels;
    std::vector<bool> RowIsSharp;
    bool UseAlpha = false;
    bool Playing = false;
    BoardMouse mouse;

    // The cursor state of play.
    int CursorCol = 0;
    bool CursorSaved = false;

    void FillSideBar();
    void LayoutRuler();
    void DrawBoard() override;

    // Fits the board to the window's inner size in pixels: sizes, scroll bars, side bar, ruler,
    // and a full redraw.
    void FitTo(int innerWidth, int innerHeight);

    // The scroll bars' Change (and Scroll) processing.
    void HScroll1Change();
    void VScroll1Change();

    // Moves the horizontal bar from code; its Change processing runs when the value changes.
    void SetHScroll1Value(int value);

    // The cursor after a step was sent: puts back the previous column, pages the view when the
    // play position has passed its right edge, saves the new column and draws the cursor.
    void AdvanceCursor(int playStep);

    ViewWindow Window() const;

private:
    void ApplyScrollBars();
    void ShowImage();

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
    void SetInstLabel(std::optional<int> instrument) override;
    void SetPointer(PointerShape shape) override;

    Color ColourOf(BoxColour colour) const;

    Song& song_;
    EditState& edit_;
    ChannelSender& sender_;
    BoardWidgets w_;
};

} // namespace tolvane
