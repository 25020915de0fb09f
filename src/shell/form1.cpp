/*
 * Builds the main window from its options and ties together the song document, edit state,
 * clipboard, MIDI sender, play session and the controllers for the board, panel, mixer, keyboard,
 * files and unsaved songs. The constructor creates these objects in a fixed order, because later
 * ones take references to earlier ones and several callbacks reach members that are only filled
 * further down. Once every object it calls exists, each document change goes through
 * DocumentChanged, which passes the news to recovery, mixer, play, menus, caption and checkpoints.
 * Starting play locks edits and menus until the play session reports back. ShutDown runs at most
 * once, whether reached from Exit, the close event or the destructor.
 */
#include "shell/form1.h"

#include "board/alpha_setting.h"
#include "board/board_widget.h"
#include "editing/column_operations.h"
#include "editing/note_transforms.h"
#include "midi/instrument_catalogue.h"
#include "midi/midi_output.h"
#include "platform/launcher.h"
#include "shell/about_window.h"
#include "shell/audio_export_command.h"
#include "shell/board_controller.h"
#include "shell/board_zoom.h"
#include "shell/device_menu.h"
#include "shell/dialogs.h"
#include "shell/document_commands.h"
#include "shell/edit_scope.h"
#include "shell/edit_while_playing.h"
#include "shell/file_conveniences.h"
#include "shell/input_menu.h"
#include "shell/keyboard_controller.h"
#include "shell/launcher_menu.h"
#include "shell/mixer_controller.h"
#include "shell/play_conveniences.h"
#include "shell/rhythm_commands.h"
#include "shell/ruler_overlay.h"
#include "shell/song_panel.h"
#include "shell/twips.h"
#include "shell/unsaved_songs.h"
#include "shell/velocity_command.h"
#include "shell/window_sizer.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QIcon>
#include <QToolButton>

// The icons are compiled into this library; a static library must register them itself.
static void InitIconResources() {
    // Q_INIT_RESOURCE cannot be used inside a namespace, so it sits in this static function ahead
    // of namespace tolvane.
    Q_INIT_RESOURCE(icons);
}

namespace tolvane {

namespace {

// The bare title; SetCaption adds " - " and the song's path when there is one, and " *" while the
// song is modified.
const QString AppTitle = QStringLiteral("Tolvane Corlune Pro");

} // namespace

// options.output and options.dialogs are dereferenced at once, so both must be set. auditions_ is
// declared after sender_, so sender_ is already built when auditions_ is given it.
Form1::Form1(const Form1Options& options, QWidget* parent)
    : QMainWindow(parent), output_(*options.output), dialogs_(*options.dialogs),
      sender_(*options.output), auditions_(sender_) {
    // Registered before the window icon below is loaded from its ":/icons/" path.
    InitIconResources();
    setWindowTitle(AppTitle);
    setWindowIcon(QIcon(QStringLiteral(":/icons/tolvane-corlune.svg")));
    QFont font(QStringLiteral("Verdana"));
    font.setPointSizeF(8.25);
    setFont(font);
    resize(Px(10665), Px(8190));

    // steadyClock_ is declared before play_, so it exists when it is bound here. The second
    // argument hands play's tasks to this window. The three events move the board's cursor, show
    // Stop pressed and unlock, and end play.
    play_ = std::make_unique<PlaySession>(
        output_, options.playClock != nullptr ? *options.playClock : steadyClock_, sender_,
        [this](std::function<void()> task) {
            // A queued call runs the task later, from the event loop of the thread that owns the
            // window, not inside the caller.
            QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
        },
        PlaySession::Events{[this](int playStep) { board_->AdvanceCursor(playStep); },
                            [this] {
                                // Shows Stop pressed and unlocks the controls, just as a click on
                                // Stop does in PlayAndStopClick.
                                controls_.PlayAndStop[1]->setChecked(true);
                                LockControls(false);
                            },
                            [this] { PlayFinished(); }});
    // The lambda reads playEdits_, which is only set later, by ConnectRemembered in this
    // constructor.
    board_ = std::make_unique<BoardController>(document_, edit_, sender_,
                                               [this] { return playEdits_->BoardHeld(); });
    // A song opened or imported in place of the current one is shown from its start, and the Undo
    // and Redo items are relabelled.
    commands_ = std::make_unique<DocumentCommands>(
        document_, dialogs_,
        DocumentCommands::Window{[this] { ShowReplacedSong(); }, [this] { UpdateMenus(); }});
    menu_ = std::make_unique<MainMenu>(menuBar());
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("Client"));
    setCentralWidget(client_);
    // The controls are built around the board's own surface, and Attach then hands the board the
    // widgets it lays out and draws beside.
    controls_ = WindowControls::Build(client_, board_->Surface());
    const WindowControls& c = controls_;
    board_->Attach({client_, c.MusicBox, c.SideBar, &controls_.TopBar, c.TopBarOverlay, c.Shape1,
                    c.Shape2, c.HScroll1, c.VScroll1, c.InstLabel});
    panel_ = std::make_unique<SongPanel>(document_, edit_, sender_, auditions_, *play_, *board_,
                                         controls_);
    audioExport_ =
        std::make_unique<AudioExportCommand>(this, document_, edit_, *play_, *commands_, dialogs_);
    mixer_ = std::make_unique<MixerController>(
        MixerController::Parts{this, document_, sender_, *play_, output_});
    velocity_ = std::make_unique<VelocityCommand>(this, document_, edit_, dialogs_,
                                                  [this] { board_->Redraw(); });
    // ConnectControls needs panel_, and ConnectRemembered sets playEdits_, which UpdateMenus and
    // LockControls read later.
    ConnectControls();
    ConnectMenu();
    ConnectRemembered(options.configDir);
    playAids_ =
        std::make_unique<PlayConveniences>(*this, document_, edit_, *play_, *menu_, controls_);
    files_ = std::make_unique<FileConveniences>(*this, *menu_, document_, *commands_, *play_,
                                                dialogs_, options.configDir);
    unsaved_ = std::make_unique<UnsavedSongs>(
        document_, *commands_, *menu_, dialogs_,
        UnsavedSongs::Window{[this] { return board_->GestureUnderWay(); },
                             [this] { return play_->Playing(); }});
    // Set only once unsaved_, mixer_, play_ and files_ exist, since DocumentChanged calls each of
    // them; StartUp may already change the document.
    document_.SetListener([this] { DocumentChanged(); });
    StartUp(options);
    // Must follow StartUp, which creates devices_, whose input this routes to the keyboard.
    ConnectCompanions(options.configDir);
    // Made last, as it fits the board and hands focus back to it; it is deleted in the destructor.
    sizer_ = new WindowSizer(*this, *client_, *board_, [this] { GiveFocusToBoard(); });
}

Form1::~Form1() {
    // Does nothing when mExitClick or closeEvent has already run it.
    ShutDown();
    delete sizer_; // it fits the board, which goes before the window's widgets
}

// The start-up sequence, in this order.
void Form1::StartUp(const Form1Options& options) {
    // Quiet until the command-line file has been opened, at the end of start-up.
    panel_->SetQuiet(true);
    keyStorePath_ = options.keyStorePath;
    // appDir_ always ends in '/': "bin" becomes "bin/", and "bin/" stays as it is.
    appDir_ = options.appDir.endsWith(QLatin1Char('/')) ? options.appDir
                                                        : options.appDir + QLatin1Char('/');
    // Picking a device tells the mixer the output has changed; the second callback presses Stop.
    devices_ = std::make_unique<DeviceMenu>(
        DeviceMenu::Window{output_, *menu_, dialogs_, options, [this] { mixer_->OutputChanged(); },
                           [this] { controls_.PlayAndStop[1]->click(); }});
    // Chooses the device listed first in the MIDI Device menu.
    devices_->DeviceClick(0);
    // Track 0 at velocity 127, the top of MIDI's 7-bit range.
    sender_.MsgTrack = 0;
    sender_.Velocity = 127;

    // The combo lists the catalogue's entries in order, and the panel then shows entry 0 as
    // chosen.
    for (const std::string& text : InstrumentCatalogue::ItemTexts()) {
        controls_.Combo1->addItem(QString::fromStdString(text));
    }
    panel_->ChooseInstrument(0);
    // The view's start-up values are those of a new ViewModel and EditState; the song's are those
    // of a new document.
    panel_->ShowTempo();

    // The alpha setting is read from the files for the program's folder and the user's folder, and
    // the menu's check mark follows the value the board now holds.
    settingsFiles_ = AlphaSettingFiles(appDir_.toStdString(), options.configDir.toStdString());
    board_->SetUseAlpha(ReadAlphaSetting(settingsFiles_));
    menu_->mUseAlphaBlending->setChecked(board_->UseAlpha());

    board_->FillSideBar();
    board_->Redraw();
    // Opened only when a path was given; an empty path leaves the new document as it is.
    if (!options.commandLinePath.isEmpty()) {
        commands_->OpenFromCommandLine(options.commandLinePath);
    }
    panel_->SetQuiet(false);
    // A project named on the command line is what the user asked for: crashed sessions' songs are
    // then kept for the File menu instead of being offered in its place.
    unsaved_->Start(options.dataDir, options.commandLinePath.isEmpty(), this);
    UpdateMenus();
}

void Form1::ConnectControls() {
    const WindowControls& c = controls_;
    // i is captured by value, so each button passes its own index, 0 to 2.
    for (int i = 0; i < 3; ++i) {
        connect(c.FunctionBut[i], &QToolButton::clicked, this, [this, i] { FunctionButClick(i); });
    }
    connect(c.CopyBut, &QToolButton::clicked, this, [this] { CopyButClick(); });
    connect(c.CutBut, &QToolButton::clicked, this, [this] { CutButClick(); });
    // Each label is handed to document_.Change with the change it names.
    connect(c.PasteBut, &QToolButton::clicked, this, [this] {
        ChangeSong("Paste", [this](Song& song) { PasteOverwrite(song, edit_, clipboard_); });
    });
    connect(c.PasteIntoBut, &QToolButton::clicked, this, [this] {
        ChangeSong("Paste (Insert)", [this](Song& song) { PasteInsert(song, edit_, clipboard_); });
    });
    connect(c.InsertColumnBut, &QToolButton::clicked, this, [this] {
        ChangeSong("Insert Space", [this](Song& song) { InsertSpace(song, edit_); });
    });
    // The panel's controls give the focus back to the board after use.
    panel_->Connect([this] { GiveFocusToBoard(); });
    // Index 0 is Play and index 1 is Stop; PlayAndStopClick tells them apart.
    for (int i = 0; i < 2; ++i) {
        connect(c.PlayAndStop[i], &QToolButton::clicked, this, [this, i] { PlayAndStopClick(i); });
    }
    connect(c.RewindBut, &QToolButton::clicked, this, [this] { RewindButClick(); });
}

void Form1::ConnectMenu() {
    const MainMenu& m = *menu_;
    // Each menu action paired with its handler; the loop below connects each pair to the action's
    // triggered signal.
    const std::pair<QAction*, std::function<void()>> items[] = {
        {m.mNew, [this] { mNewClick(); }},
        {m.mOpen, [this] { commands_->Open(); }},
        {m.mImportMidi, [this] { commands_->ImportMidiFile(); }},
        {m.mSave, [this] { commands_->Save(); }},
        {m.mSaveAs, [this] { commands_->SaveAs(); }},
        {m.mExporttoMidi, [this] { commands_->ExportMidi(edit_.Hidden); }},
        {m.mExportAudio, [this] { audioExport_->ExportAudioClick(); }},
        {m.mExit, [this] { mExitClick(); }},
        {m.mUndo, [this] { UndoOrRedo(&SongDocument::Undo); }},
        {m.mRedo, [this] { UndoOrRedo(&SongDocument::Redo); }},
        {m.mSetVelocity, [this] { velocity_->Ask(); }},
        {m.mUseAlphaBlending, [this] { mUseAlphaBlendingClick(); }},
        {m.mSetTempo, [this] { panel_->AskTempo(); }},
        {m.mnuhlpabout, [this] { ShowAboutWindow(about_, keyStorePath_, dialogs_); }},
        {m.mReverseNotes,
         [this] { ChangeSong("Reverse Notes", [this](Song& s) { ReverseNotes(s, edit_); }); }},
        {m.mFlipNotes,
         [this] { ChangeSong("Flip Notes", [this](Song& s) { FlipNotes(s, edit_); }); }},
    };
    for (const auto& [action, handler] : items) {
        connect(action, &QAction::triggered, this, handler);
    }
}

// The reach of the column commands, Transpose's octave and the zoom, remembered in `configDir`.
void Form1::ConnectRemembered(const QString& configDir) {
    // The pointer is not kept here. A transposition from the scope goes through ChangeSong, so it
    // is recorded as "Transpose" and redrawn.
    new EditScope(this, menu_->mEdit, controls_, edit_, configDir,
                  [this](int index, int semitones) {
                      ChangeSong("Transpose", [this, index, semitones](Song& song) {
                          Transpose(song, edit_, index, semitones);
                      });
                  });
    ConnectZoom(*menu_, *board_, configDir);
    // From here on UndoOrRedo, LockControls, UpdateMenus and the board's held check can use
    // playEdits_.
    playEdits_ = new EditWhilePlaying(this, *menu_, controls_, *play_, configDir);
}

// The companion programs, and the windows built in for those that are missing.
void Form1::ConnectCompanions(const QString& configDir) {
    // Made before the input receiver below, which forwards every incoming message to keys_.
    keys_ = std::make_unique<KeyboardController>(KeyboardController::Parts{
        this, document_, edit_, sender_, *play_, *board_, menu_->mRecord});
    devices_->Input().SetMessageReceiver([this](ShortMessage m) { keys_->Notes().Receive(m); });
    // The mixer and keyboard items open the built-in windows; RhythmCommands adds its own entries.
    ConnectLaunchers(
        menu_->Launchers, Launcher::FromEnvironment(appDir_),
        {{QString::fromLatin1(MainMenu::AudioMixerFile), [this] { mixer_->Open(); }},
         {QString::fromLatin1(MainMenu::KeyboardFile), [this] { keys_->Open(); }},
         RhythmCommands::Connect({this, *menu_, document_, *play_, configDir, appDir_})});
}

void Form1::GiveFocusToBoard() {
    controls_.MusicBox->setFocus();
}

// --- Tools, clipboard and column operations

void Form1::FunctionButClick(int index) {
    GiveFocusToBoard();
    board_->ChooseTool(index);
}

void Form1::CopyButClick() {
    GiveFocusToBoard();
    // When Copy reports false, the board, tool and focus stay as they are apart from the focus
    // taken above.
    if (!Copy(document_.Current(), edit_, clipboard_)) {
        return;
    }
    board_->Redraw();
    // setChecked does not emit clicked, so FunctionButClick is called directly to make the board
    // switch to the insertion tool.
    controls_.FunctionBut[InsertionPositionTool]->setChecked(true);
    FunctionButClick(InsertionPositionTool);
}

void Form1::CutButClick() {
    GiveFocusToBoard();
    bool cut = false;
    // Change returns nothing used here, so the lambda reports through cut whether anything was
    // cut; when nothing was, the tool stays as it is.
    document_.Change("Cut", [this, &cut](Song& song) { cut = Cut(song, edit_, clipboard_); });
    if (!cut) {
        return;
    }
    controls_.FunctionBut[InsertionPositionTool]->setChecked(true);
    FunctionButClick(InsertionPositionTool);
    board_->Redraw();
}

void Form1::ChangeSong(std::string_view label, const std::function<void(Song&)>& change) {
    GiveFocusToBoard();
    document_.Change(label, change);
    board_->Redraw();
}

void Form1::UndoOrRedo(bool (SongDocument::*step)()) {
    // Not during play or a gesture: the board and the history belong to them.
    if (playEdits_->EditsLocked() || board_->GestureUnderWay()) {
        return;
    }
    // Calls Undo or Redo through the member pointer; panel and board are refreshed only when the
    // step reports success.
    if ((document_.*step)()) {
        panel_->ShowSong();
        board_->Redraw();
    }
}

// --- The song on screen

void Form1::ShowReplacedSong() {
    panel_->ShowSong();
    ReturnViewToStart();
}

void Form1::RewindButClick() {
    GiveFocusToBoard();
    ReturnViewToStart();
}

void Form1::ReturnViewToStart() {
    // InsertPos is set before the board is shown from its first step.
    edit_.InsertPos = 0;
    board_->ShowFromFirstStep();
}

// --- Play

void Form1::PlayAndStopClick(int index) {
    GiveFocusToBoard();
    // Stop always unlocks, even when nothing was playing.
    if (index == 1) {
        play_->Stop();
        LockControls(false);
        return;
    }
    // While play is running or finishing, Play's button is checked again if play is still going,
    // or Stop's if it is finishing.
    if (play_->InProgress()) {
        // Play is already under way or finishing: the click changes nothing.
        controls_.PlayAndStop[play_->Playing() ? 0 : 1]->setChecked(true);
        return;
    }
    // With a loop, both the view and the start step are the loop's From. Without one, the view
    // uses InsertPos and play begins at InsertionStep().
    const std::optional<LoopRange> loop = playAids_->LoopRangeNow();
    play_->SetLoop(loop);
    board_->ShowPlayStart(loop ? loop->From : edit_.InsertPos);
    play_->Start(document_.Current(), edit_.Hidden, loop ? loop->From : edit_.InsertionStep());
    // Locked only after Start, and unlocked by Stop or by the play session's event.
    LockControls(true);
}

void Form1::LockControls(bool locked) {
    // The lock is set before UpdateMenus, which reads EditsLocked to enable Undo and Redo.
    playEdits_->Lock(locked);
    UpdateMenus();
}

void Form1::PlayFinished() {
    mixer_->PlayFinished();
    board_->Redraw();
}

// --- MIDI device and options

void Form1::mUseAlphaBlendingClick() {
    // The new value holds for this session even if writing it fails below.
    board_->SetUseAlpha(!board_->UseAlpha());
    menu_->mUseAlphaBlending->setChecked(board_->UseAlpha());
    if (!WriteAlphaSetting(settingsFiles_, board_->UseAlpha())) {
        // The warning names the settings file; its name is passed with its size, so it need not
        // end in a null.
        dialogs_.ShowWarning(
            QStringLiteral("The setting could not be saved: no folder for \"%1\" can be written.")
                .arg(QString::fromLatin1(AlphaSettingFileName.data(),
                                         static_cast<qsizetype>(AlphaSettingFileName.size()))));
    }
    board_->Redraw();
}

// --- The document

void Form1::DocumentChanged() {
    // Recovery, mixer and play learn of the change first; the menus, caption and file checkpoint
    // then reflect it.
    unsaved_->DocumentChanged();
    mixer_->SongChanged();
    play_->SongChanged(document_.Current(), edit_.Hidden);
    UpdateMenus();
    SetCaption();
    files_->SongCheckpoint();
}

void Form1::SetCaption() {
    const QString path = SongPath();
    // A modified song saved at "song.mia" gives "Tolvane Corlune Pro - song.mia *".
    setWindowTitle((path.isEmpty() ? AppTitle : AppTitle + QStringLiteral(" - ") + path) +
                   (document_.Modified() ? QStringLiteral(" *") : QString()));
}

void Form1::UpdateMenus() {
    const SongHistory& history = document_.History();
    const QString undo = QString::fromStdString(history.UndoLabel());
    const QString redo = QString::fromStdString(history.RedoLabel());
    // An undo label "Paste" gives "&Undo Paste"; an empty label gives plain "&Undo".
    menu_->mUndo->setText(undo.isEmpty() ? QStringLiteral("&Undo")
                                         : QStringLiteral("&Undo ") + undo);
    menu_->mRedo->setText(redo.isEmpty() ? QStringLiteral("&Redo")
                                         : QStringLiteral("&Redo ") + redo);
    // While edits are locked, both items are disabled whatever the history holds.
    const bool locked = playEdits_->EditsLocked();
    menu_->mUndo->setEnabled(!locked && history.CanUndo());
    menu_->mRedo->setEnabled(!locked && history.CanRedo());
    // The unsaved-song entry is shown only while nothing is playing.
    unsaved_->ShowInMenu(!play_->Playing());
}

void Form1::mNewClick() {
    if (!dialogs_.AskOkCancel(
            QStringLiteral("Are you sure you want to clear the board and start a new song?"))) {
        return;
    }
    // Quiet while the new song replaces the old; turned off again once the board has been redrawn.
    panel_->SetQuiet(true);
    document_.New();
    commands_->SongIsNew();
    panel_->ShowNewSong();
    edit_.InsertPos = 0;
    // Scrolls without drawing, so the board is drawn only once, by the Redraw that follows.
    board_->ScrollToFirstStepWithoutRedraw();
    board_->Redraw();
    GiveFocusToBoard();
    panel_->SetQuiet(false);
}

// --- Window size

// A move to a screen of another pixel density draws the board afresh at that density.
void Form1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    sizer_->WatchScreen();
}

// --- About and shut-down

void Form1::mExitClick() {
    ShutDown();
    QApplication::quit();
}

// What sounds is switched off before the output closes.
void Form1::ShutDown() {
    // Exit, the close event and the destructor all call this; only the first call does anything.
    if (shutDown_) {
        return;
    }
    shutDown_ = true;
    play_->Shutdown();
    output_.Close();
    unsaved_->End();
    // Closed only if an About window exists.
    if (about_) {
        about_->close();
    }
}

void Form1::closeEvent(QCloseEvent* event) {
    ShutDown();
    // The close is accepted, and the event loop ends as with Exit.
    event->accept();
    QApplication::quit();
}

// Forwarded from unsaved_, files_ and audioExport_, which own these objects.
SongRecovery* Form1::Recovery() const {
    return unsaved_->Recovery();
}

RecentProjectsMenu& Form1::Recent() const {
    return files_->Recent();
}

AudioExportJob* Form1::AudioExport() const {
    return audioExport_->Job();
}

} // namespace tolvane
