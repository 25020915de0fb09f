#pragma once

#include "editing/cell_geometry.h"
#include "editing/edit_state.h"
#include "song/song.h"

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace tolvane {

// Mouse buttons, as the board's events give them: the button that changed for a press or a
// release, the set of held buttons for a move.
inline constexpr int LeftButton = 1;
inline constexpr int RightButton = 2;
inline constexpr int MiddleButton = 4;

// The part of the grid the board shows: view column k is step FirstStep + k and view row r is row
// FirstRow + r, for columns 0..ViewLastCol and rows 0..ViewLastRow, each cell as large as the zoom
// makes it (16 x 16 pixels at Actual Size). BoardHeight is the board's height in pixels.
struct ViewWindow {
    int FirstStep = 0;
    int FirstRow = 0;
    int ViewLastCol = 0;
    int ViewLastRow = 0;
    int BoardHeight = 0;
    CellGrid Cells{};
};

// One mouse event of the board, coordinates in board pixels. Button is the button that changed
// (presses and releases); Buttons the buttons held after the event (for a press it includes
// Button).
struct BoardMouseEvent {
    double X = 0;
    double Y = 0;
    int Button = 0;
    int Buttons = 0;
};

enum class BoxColour { Background, EditTrack, Selection };
enum class PointerShape { Arrow, Crosshair };

// Everything the mouse editing does outside the grid: sounds, the drag previews and the labels.
// Box corners are board pixels, both corners inclusive; rows for GetRow and PutRow are view rows.
class BoardMouseHost {
public:
    virtual ~BoardMouseHost() = default;

    // Live sends addressed to a track (row r sounds MIDI note 127 - r, or the track's
    // percussion key); SendProgram sets the track's channel to an instrument.
    virtual void SendNoteOn(int track, int row) = 0;
    virtual void SendNoteOff(int track, int row) = 0;
    virtual void SendProgram(int track, int instrument) = 0;

    // Save and restore the board strip of one view row, or the whole board picture.
    virtual void GetRow(int viewRow) = 0;
    virtual void PutRow(int viewRow) = 0;
    virtual void GetBox() = 0;
    virtual void PutBox() = 0;

    virtual void FillBox(int x1, int y1, int x2, int y2, BoxColour colour) = 0;
    virtual void OutlineBox(int x1, int y1, int x2, int y2, BoxColour colour) = 0;

    // Repaints the whole board from the song and the edit state.
    virtual void DrawBoard() = 0;

    // Applies a change to the song; `label` names it for the history ("Draw Note", "Erase Note").
    // The mouse only reads the song otherwise.
    virtual void ChangeSong(std::string_view label, const std::function<void(Song&)>& change) = 0;
    // The same, with changes of one `mergeKey` in a row making one step of the history.
    virtual void ChangeSongMerging(std::string_view label, std::string_view mergeKey,
                                   const std::function<void(Song&)>& change) {
        (void)mergeKey;
        ChangeSong(label, change);
    }

    // The hover label: the list entry of an instrument (0..174) and the note's velocity, or
    // empty.
    virtual void SetInstLabel(std::optional<int> instrument, int velocity) = 0;

    virtual void SetPointer(PointerShape shape) = 0;
};

// The tools on the board: Draw (draw with the left button, erase with the right), Start/Insertion
// Position, Select Area, the hover label, the ruler press, and the chord heard while a note is
// drawn. Events while playing are ignored, except hovering in the Draw tool.
//
// A gesture runs from a press to the release of the same button. While it runs, presses of other
// buttons and their releases are ignored, so that what a press sounded is always switched off at
// its release; a press that finds its gesture's button no longer held (its release never came)
// first ends the old gesture's sounds.
class BoardMouse {
public:
    BoardMouse(const Song& song, EditState& edit, BoardMouseHost& host)
        : song_(song), edit_(edit), host_(host) {}

    // Click of a tool button: 0 Draw (arrow pointer), 1 Start/Insertion Position, 2 Select Area
    // (crosshair). Other indexes are ignored.
    void ChooseTool(int index);

    void Press(const ViewWindow& view, bool playing, const BoardMouseEvent& event);
    void Move(const ViewWindow& view, bool playing, const BoardMouseEvent& event);
    void Release(const ViewWindow& view, bool playing, const BoardMouseEvent& event);

    // A press on the ruler, x in board pixels: any button, any tool.
    void RulerPress(const ViewWindow& view, bool playing, double x);

    // Sounds, on every visible track but the edit track, the note it holds at step
    // FirstStep + PressCol, each with the program of that cell's instrument; AuditionStepOff
    // switches off exactly what the last AuditionStepOn switched on.
    void AuditionStepOn(const ViewWindow& view);
    void AuditionStepOff();

    // Switches off what the running gesture sounds and ends it without writing anything.
    void CancelGesture();

    // The wheel turned with Alt over the board, x in board pixels, in any tool: the velocity of
    // the edit track's note in the pointer's column changes by `delta`, and the turns over one
    // note in a row are one step of the history ("Velocity"). Ignored while playing or while a
    // button is held.
    void VelocityWheel(const ViewWindow& view, bool playing, double x, int delta);

    bool MouseIsDown = false;
    int MouseCol = 0;
    int MouseRow = 0;
    int AnchorCol = 0;
    int DragCol = 0;
    int LastDragCol = 0;
    int PressCol = 0;
    int HoverCol = 0;
    int LastHoverCol = 0;

private:
    struct SoundingNote {
        int Track;
        int Row;
        int Instrument;
    };

    void PressDraw(const ViewWindow& view, int button);
    void PressSelect(const ViewWindow& view, int button);
    void Hover(const ViewWindow& view, double x);
    void ShowInstLabel(const ViewWindow& view);
    bool DragTo(const ViewWindow& view, double x);
    void ReleaseDraw(const ViewWindow& view, const BoardMouseEvent& event);
    void ReleaseSelect(const ViewWindow& view, const BoardMouseEvent& event);
    void PressedPitchOff();
    void OutlineSelectionPreview(const ViewWindow& view, int lastCol);
    void FillBox(const PixelBox& box, BoxColour colour);
    void OutlineBox(const PixelBox& box, BoxColour colour);

    const Song& song_;
    EditState& edit_;
    BoardMouseHost& host_;
    int gestureButton_ = 0;
    std::optional<SoundingNote> pressedPitch_;
    std::vector<SoundingNote> chord_;
};

} // namespace tolvane
