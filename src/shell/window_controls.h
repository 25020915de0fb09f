#pragma once

#include "song/song.h"

#include <QList>

#include <array>

class QComboBox;
class QLabel;
class QScrollBar;
class QToolButton;
class QWidget;

namespace tolvane {

class BoardSurface;
class BoardWidget;
class RowLabelBar;
class RulerOverlay;
class ShapeWidget;

// The main window's controls at their design places, under the names the window's rules use for
// them (docs/architecture.md has a glossary). The widgets belong to the client area they are made
// in; this only points at them.
struct WindowControls {
    // Makes every control inside `client`, in its start-up state: the Draw tool and the Stop
    // button down, track 1 selected, its hide box disabled, the tempo bar at 120. The board widget
    // shows `surface`.
    static WindowControls Build(QWidget* client, const BoardSurface& surface);

    // Headings.
    QLabel* Label6 = nullptr; // "Functions"
    QLabel* Label1 = nullptr; // "Tempo"
    QLabel* Label2 = nullptr; // "Edit Track"
    QLabel* Label5 = nullptr; // "Transpose"
    QLabel* Label4 = nullptr; // "Instruments"
    QLabel* Label3 = nullptr; // "Hide Tracks"

    // The tools and the column commands.
    QWidget* FunctionsFrame = nullptr;
    std::array<QToolButton*, 3> FunctionBut{}; // Draw, Start/Insertion Position, Select Area
    QToolButton* CopyBut = nullptr;
    QToolButton* CutBut = nullptr;
    QToolButton* PasteBut = nullptr;
    QToolButton* PasteIntoBut = nullptr;
    QToolButton* InsertColumnBut = nullptr;

    QScrollBar* HScroll2 = nullptr; // the tempo bar
    QLabel* TempoLabel = nullptr;
    QComboBox* Combo1 = nullptr; // the instrument list

    QWidget* EditTrackFrame = nullptr;
    std::array<QToolButton*, TrackCount> TrackSel{}; // the edit track's buttons
    QWidget* MuteTrackFrame = nullptr;
    std::array<QToolButton*, TrackCount> TrackHide{}; // the hide boxes

    QWidget* TransposeFrame = nullptr;
    std::array<QToolButton*, 2> TransposeBut{}; // down one, up one

    QToolButton* RewindBut = nullptr;          // Return to Start
    std::array<QToolButton*, 2> PlayAndStop{}; // Play, Stop
    QLabel* InstLabel = nullptr;               // the instrument under the pointer

    // The board and what is laid out around it.
    ShapeWidget* Shape3 = nullptr; // black square left of the ruler
    ShapeWidget* Shape2 = nullptr; // black strip behind the ruler
    QList<QLabel*> TopBar;         // the ruler's beat numbers
    RulerOverlay* TopBarOverlay = nullptr;
    RowLabelBar* SideBar = nullptr; // the row names
    ShapeWidget* Shape1 = nullptr;  // outline around side bar and board
    BoardWidget* MusicBox = nullptr;
    QScrollBar* HScroll1 = nullptr;
    QScrollBar* VScroll1 = nullptr;

    // The frames, the list and the button that play keeps out.
    std::array<QWidget*, 6> LockedDuringPlay() const;
};

} // namespace tolvane
