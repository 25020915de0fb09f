#pragma once

#include "editing/clipboard.h"
#include "editing/edit_state.h"
#include "editing/song_history.h"
#include "midi/channel_sender.h"
#include "midi/note_auditions.h"
#include "playback/play_clock.h"
#include "playback/transport.h"
#include "shell/main_menu.h"
#include "song/song.h"

#include <QMainWindow>
#include <QString>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QScrollBar;
class QToolButton;
class QWidget;

namespace tolvane {

class AboutWindow;
class BoardController;
class BoardWidget;
class DeviceChooser;
class Dialogs;
class MidiOutput;
class RowLabelBar;
class RulerOverlay;
class ShapeWidget;
class SongRecovery;

// What the window is started with. The output and the dialogs belong to the caller and outlive
// the window.
struct Form1Options {
    MidiOutput* output = nullptr;
    Dialogs* dialogs = nullptr;
    QString appDir;          // the program's folder
    QString configDir;       // the user's configuration folder, for settings the program's
                             // folder cannot hold
    QString commandLinePath; // the project named on the command line, or empty
    QString keyStorePath;    // where the system information program's keys are kept
    QString dataDir;         // where copies of the unsaved song are kept; none when empty
    // The time of play; none: the steady clock.
    PlayClock* playClock = nullptr;
};

// The main window: owns the song, the edit state, the clipboard, the board with its view, the
// MIDI channels and the transport, and wires the controls and menus to them.
class Form1 : public QMainWindow {
    Q_OBJECT
public:
    explicit Form1(const Form1Options& options, QWidget* parent = nullptr);
    ~Form1() override;

    const Song& CurrentSong() const { return song_; }
    const EditState& Edit() const { return edit_; }
    BoardController& BoardView() { return *board_; }
    MainMenu& Menu() { return *menu_; }
    BoardWidget* Board() const { return MusicBox; }
    QString SongPath() const { return SongPath_; }
    bool IsPlaying() const { return Playing; }
    // From the Play click until the end-of-play redraw, also while play is finishing after Stop.
    bool PlayInProgress() const { return playInProgress_; }
    const Transport& Player() const { return *transport_; }
    const SongHistory& History() const { return history_; }
    SongRecovery* Recovery() const { return recovery_.get(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls(QWidget* client);
    QToolButton* MakeGraphicalButton(QWidget* parent, const QRect& geometry, const char* icon,
                                     const QString& tooltip, bool checkable);
    QToolButton* MakeTrackButton(QWidget* parent, int track, bool checkable);
    void ConnectControls();
    void StartUp(const Form1Options& options);
    void FillDeviceMenu();

    // Handlers, named after the control and its event.
    void FunctionButClick(int index);
    void CopyButClick();
    void CutButClick();
    void PasteButClick();
    void PasteIntoButClick();
    void InsertColumnButClick();
    void HScroll2Change();
    void Combo1Click();
    void TrackSelClick(int index);
    void TrackHideClick(int index);
    void TransposeButClick(int index);
    void RewindButClick();
    void PlayAndStopClick(int index);
    void DeviceClick(int item);
    void mUseAlphaBlendingClick();
    void mReverseNotesClick();
    void mFlipNotesClick();
    void mNewClick();
    void mOpenClick();
    void mSaveClick();
    void mSaveAsClick();
    void mExporttoMidiClick();
    void mExitClick();
    void mnuhlpaboutClick();
    void mUndoClick();
    void mRedoClick();
    void mRecoverUnsavedClick();
    void TakeHistoryStep(std::optional<Song> (SongHistory::*step)(const Song&));
    void FormResize();

    void SetTempoBar(int tempo);
    void SetInstrumentList(int instrument);
    void Audition(int row);
    void LockControls(bool locked);
    void PlayLoopStarted();
    void OnStepSent(int playStep);
    void OnStopped(StopCause cause);
    void OnFinished(const DrumStates& drum);
    void SaveProject();
    void LoadProject();
    void ShowLoadedSong(const Song& song);
    void ReplaceSongUntitled(const QString& path);
    void OfferCrashRecovery(const QString& path);
    void ChangeSong(const QString& label, const std::function<void()>& change);
    void CommitChange(const Song& before, const QString& label);
    void SongChangedOutsideHistory();
    void UpdateUndoMenu();
    void ReturnViewToStart();
    void SetCaption();
    void GiveFocusToBoard();
    bool BoardBusy() const;
    void ShutDown();

    MidiOutput& output_;
    Dialogs& dialogs_;
    Song song_;
    EditState edit_;
    Clipboard clipboard_;
    ChannelSender sender_;
    NoteAuditions auditions_;
    std::unique_ptr<DeviceChooser> devices_;
    SteadyPlayClock steadyClock_;
    std::unique_ptr<Transport> transport_;
    std::unique_ptr<BoardController> board_;
    std::unique_ptr<MainMenu> menu_;
    std::unique_ptr<AboutWindow> about_;
    SongHistory history_;
    std::unique_ptr<SongRecovery> recovery_;
    std::optional<Song> tempoGestureStart_;
    bool fromUnsavedSong_ = false; // the song on screen came from the closed session's copy
    QString keyStorePath_;

    bool QuietInstrument = false;
    bool Playing = false;
    bool controlsLocked_ = false; // while playing, the commands that change the song are off
    bool playInProgress_ = false;
    QString AppDir;
    QString SongPath_;
    QString FilePath;
    std::vector<std::filesystem::path> settingsFiles_;
    bool shutDown_ = false;
    bool screenWatched_ = false;

    QWidget* client_;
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
    BoardWidget* MusicBox;
    QScrollBar* HScroll1;
    QScrollBar* VScroll1;
};

} // namespace tolvane
