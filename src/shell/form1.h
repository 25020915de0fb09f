#pragma once

#include "shell/main_menu.h"
#include "song/song.h"

#include <QMainWindow>
#include <QString>

#include <array>
#include <memory>

class QComboBox;
class QLabel;
class QScrollBar;
class QToolButton;
class QWidget;

namespace tolvane {

class RowLabelBar;
class RulerOverlay;
class ShapeWidget;

// What the window is started with.
struct Form1Options {
    QString appDir;          // the program's folder
    QString commandLinePath; // the project named on the command line, or empty
};

// The main window: owns the song, the view, the edit state, the MIDI channels and the transport,
// and wires the controls and menus to them.
class Form1 : public QMainWindow {
    Q_OBJECT
public:
    explicit Form1(const Form1Options& options, QWidget* parent = nullptr);
    ~Form1() override;

    const Song& CurrentSong() const { return song_; }
    MainMenu& Menu() { return *menu_; }
    QWidget* Board() const { return MusicBox; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls(QWidget* client);
    QToolButton* MakeGraphicalButton(QWidget* parent, const QRect& geometry, const char* icon,
                                     const QString& tooltip, bool checkable);
    QToolButton* MakeTrackButton(QWidget* parent, int track, bool checkable);
    void ConnectControls();

    // Handlers, named after the control and its event.
    void FunctionButClick(int index);
    void TrackSelClick(int index);
    void TrackHideClick(int index);
    void PlayAndStopClick(int index);
    void HScroll2Change();
    void mExitClick();

    void GiveFocusToBoard();
    void ShutDown();

    Song song_;
    bool QuietInstrument = false;
    QString AppDir;
    bool shutDown_ = false;

    std::unique_ptr<MainMenu> menu_;

    QLabel* Label6;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label5;
    QLabel* Label4;
    QLabel* Label3;
    QWidget* FunctionsFrame;
    std::array<QToolButton*, 3> FunctionBut;
    QToolButton* CopyBut;
    QToolButton* CutBut;
    QToolButton* PasteBut;
    QToolButton* PasteIntoBut;
    QToolButton* InsertColumnBut;
    QScrollBar* HScroll2;
    QLabel* TempoLabel;
    QComboBox* Combo1;
    QWidget* EditTrackFrame;
    std::array<QToolButton*, TrackCount> TrackSel;
    QWidget* MuteTrackFrame;
    std::array<QToolButton*, TrackCount> TrackHide;
    QWidget* TransposeFrame;
    std::array<QToolButton*, 2> TransposeBut;
    QToolButton* RewindBut;
    std::array<QToolButton*, 2> PlayAndStop;
    QLabel* InstLabel;
    ShapeWidget* Shape3;
    ShapeWidget* Shape2;
    QList<QLabel*> TopBar;
    RulerOverlay* TopBarOverlay;
    RowLabelBar* SideBar;
    ShapeWidget* Shape1;
    QWidget* MusicBox;
    QScrollBar* HScroll1;
    QScrollBar* VScroll1;
};

} // namespace tolvane
