#pragma once

#include "document/song_document.h"
#include "editing/clipboard.h"
#include "editing/edit_state.h"
#include "midi/channel_sender.h"
#include "midi/note_auditions.h"
#include "playback/play_clock.h"
#include "playback/play_session.h"
#include "shell/main_menu.h"
#include "shell/window_controls.h"

#include <QMainWindow>
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace tolvane {

class AboutWindow;
class AudioExportCommand;
class AudioExportJob;
class BoardController;
class BoardWidget;
class DeviceMenu;
class Dialogs;
class DocumentCommands;
class EditWhilePlaying;
class FileConveniences;
class KeyboardController;
class MidiOutput;
class MixerController;
class PlayConveniences;
class RecentProjectsMenu;
class SongPanel;
class SongRecovery;
class UnsavedSongs;
class VelocityCommand;
class WindowSizer;

// What the window is started with. The output and the dialogs belong to the caller and outlive
// the window.
struct Form1Options {
    MidiOutput* output = nullptr;
    class MidiInput* input = nullptr; // the input ports; none: the Input submenu offers "None"
    Dialogs* dialogs = nullptr;
    QString appDir;          // the program's folder
    QString configDir;       // the user's configuration folder, for settings the program's
                             // folder cannot hold
    QString commandLinePath; // the project or MIDI file named on the command line, or empty
    QString keyStorePath;    // where the system information program's keys are kept
    QString dataDir;         // where copies of the unsaved song are kept; none when empty
    // The time of play; none: the steady clock.
    PlayClock* playClock = nullptr;
};

// The main window. It owns the song document, the edit state, the clipboard, the board, the MIDI
// channels and the play session, and wires the controls and menus to them: each handler is a call
// into those objects followed by what the window shows of the answer.
class Form1 : public QMainWindow {
    Q_OBJECT
public:
    explicit Form1(const Form1Options& options, QWidget* parent = nullptr);
    ~Form1() override;

    const SongDocument& Document() const { return document_; }
    const Song& CurrentSong() const { return document_.Current(); }
    const EditState& Edit() const { return edit_; }
    const BoardController& BoardView() const { return *board_; }
    BoardController& BoardView() { return *board_; }
    MainMenu& Menu() { return *menu_; }
    BoardWidget* Board() const { return controls_.MusicBox; }
    QString SongPath() const { return QString::fromStdString(document_.Path()); }
    bool IsPlaying() const { return play_->Playing(); }
    // From the Play click until the end-of-play redraw, also while play is finishing after Stop.
    bool PlayInProgress() const { return play_->InProgress(); }
    const Transport& Player() const { return play_->Player(); }
    SongRecovery* Recovery() const;
    RecentProjectsMenu& Recent() const;
    AudioExportJob* AudioExport() const;
    KeyboardController& Keys() const { return *keys_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ConnectControls();
    void ConnectMenu();
    void ConnectRemembered(const QString& configDir);
    void ConnectCompanions(const QString& configDir);
    void StartUp(const Form1Options& options);

    // Handlers, named after the control and its event.
    void FunctionButClick(int index);
    void CopyButClick();
    void CutButClick();
    void RewindButClick();
    void PlayAndStopClick(int index);
    void mUseAlphaBlendingClick();
    void mNewClick();
    void mExitClick();

    // A command that changes the song: the board takes the focus, the change goes to the
    // document, and the board is redrawn.
    void ChangeSong(std::string_view label, const std::function<void(Song&)>& change);
    void UndoOrRedo(bool (SongDocument::*step)());

    // Another song took the place of the one on screen: its tempo and instrument, from its start.
    void ShowReplacedSong();
    void ReturnViewToStart();

    void LockControls(bool locked);
    void PlayFinished();
    void DocumentChanged();
    void UpdateMenus();
    void SetCaption();
    void GiveFocusToBoard();
    void ShutDown();

    MidiOutput& output_;
    Dialogs& dialogs_;
    SongDocument document_;
    EditState edit_;
    Clipboard clipboard_;
    ChannelSender sender_;
    NoteAuditions auditions_;
    std::unique_ptr<DeviceMenu> devices_;
    SteadyPlayClock steadyClock_;
    std::unique_ptr<PlaySession> play_;
    std::unique_ptr<BoardController> board_;
    std::unique_ptr<MainMenu> menu_;
    std::unique_ptr<DocumentCommands> commands_;
    std::unique_ptr<AudioExportCommand> audioExport_;
    std::unique_ptr<AboutWindow> about_;
    std::unique_ptr<FileConveniences> files_;
    std::unique_ptr<UnsavedSongs> unsaved_;
    std::unique_ptr<PlayConveniences> playAids_;
    QWidget* client_;
    WindowControls controls_;
    std::unique_ptr<SongPanel> panel_;
    std::unique_ptr<MixerController> mixer_;
    std::unique_ptr<KeyboardController> keys_;
    std::unique_ptr<VelocityCommand> velocity_;
    WindowSizer* sizer_ = nullptr;          // a child of the window
    EditWhilePlaying* playEdits_ = nullptr; // a child of the window

    QString appDir_;
    QString keyStorePath_;
    std::vector<std::filesystem::path> settingsFiles_;
    bool shutDown_ = false;
};

} // namespace tolvane
