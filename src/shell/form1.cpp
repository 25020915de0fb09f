#include "shell/form1.h"

#include "board/alpha_setting.h"
#include "board/board_colors.h"
#include "board/board_widget.h"
#include "editing/column_operations.h"
#include "editing/instrument_choice.h"
#include "editing/note_transforms.h"
#include "files/file_paths.h"
#include "files/midi_export.h"
#include "files/project_file.h"
#include "midi/device_chooser.h"
#include "midi/instrument_catalogue.h"
#include "midi/midi_output.h"
#include "platform/key_store.h"
#include "platform/launcher.h"
#include "platform/sys_info.h"
#include "playback/tempo.h"
#include "shell/about_window.h"
#include "shell/board_controller.h"
#include "shell/dialogs.h"
#include "shell/launcher_menu.h"
#include "shell/row_label_bar.h"
#include "shell/ruler_overlay.h"
#include "shell/shape_widget.h"
#include "shell/song_recovery.h"
#include "shell/twips.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

// The icons are compiled into this library; a static library must register them itself.
static void InitIconResources() {
    Q_INIT_RESOURCE(icons);
}

namespace tolvane {

namespace {

const QString AppTitle = QStringLiteral("Tolvane Corlune Pro");

// The outer size below which a window that is not maximized is not made.
constexpr int MinimumOuterWidth = 718;
constexpr int MinimumOuterHeight = 325;

// The row the audition of an instrument sounds: MIDI note 60.
constexpr int AuditionRow = 67;
constexpr int AuditionMs = 250;

QFont NamedFont(const char* family, double points, bool bold = false) {
    QFont font(QString::fromLatin1(family));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QLabel* MakeHeading(QWidget* parent, const QRect& geometry, const QString& caption) {
    auto* label = new QLabel(caption, parent);
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, QColor(64, 64, 64));
    p.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(p);
    return label;
}

QWidget* MakeFrame(QWidget* parent, const QRect& geometry, const char* name) {
    auto* frame = new QWidget(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setGeometry(geometry);
    return frame;
}

QString IndexedName(const char* name, int index) {
    return QStringLiteral("%1_%2").arg(QString::fromLatin1(name)).arg(index);
}

QString Quoted(const QString& path) {
    return QStringLiteral("\"%1\"").arg(path);
}

} // namespace

Form1::Form1(const Form1Options& options, QWidget* parent)
    : QMainWindow(parent), output_(*options.output), dialogs_(*options.dialogs),
      sender_(*options.output), auditions_(sender_) {
    InitIconResources();
    setWindowTitle(AppTitle);
    setWindowIcon(QIcon(QStringLiteral(":/icons/tolvane-corlune.svg")));
    setFont(NamedFont("Verdana", 8.25));
    resize(Px(10665), Px(8190));

    transport_ = std::make_unique<Transport>(
        output_, options.playClock != nullptr ? *options.playClock : steadyClock_,
        TransportCallbacks{[this](int playStep) {
                               QMetaObject::invokeMethod(
                                   this, [this, playStep] { OnStepSent(playStep); },
                                   Qt::QueuedConnection);
                           },
                           [this](StopCause cause) {
                               QMetaObject::invokeMethod(
                                   this, [this, cause] { OnStopped(cause); }, Qt::QueuedConnection);
                           },
                           [this](const DrumStates& drum) {
                               QMetaObject::invokeMethod(
                                   this, [this, drum] { OnFinished(drum); }, Qt::QueuedConnection);
                           }});
    board_ = std::make_unique<BoardController>(song_, edit_, sender_);
    menu_ = std::make_unique<MainMenu>(menuBar());
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("Client"));
    setCentralWidget(client_);
    BuildControls(client_);
    board_->Attach({client_, MusicBox, SideBar, &TopBar, TopBarOverlay, Shape1, Shape2, HScroll1,
                    VScroll1, InstLabel, Combo1});
    ConnectControls();
    keyStorePath_ = options.keyStorePath;
    StartUp(options);
    ConnectLaunchers(menu_->Launchers, Launcher::FromEnvironment(AppDir));
    client_->installEventFilter(this);
}

Form1::~Form1() {
    ShutDown();
}

// The start-up sequence, in this order.
void Form1::StartUp(const Form1Options& options) {
    QuietInstrument = true;
    AppDir = options.appDir;
    if (!AppDir.endsWith(QLatin1Char('/'))) {
        AppDir += QLatin1Char('/');
    }

    devices_ = std::make_unique<DeviceChooser>(output_, [this](const std::string& text) {
        dialogs_.ShowMessage(QString::fromStdString(text));
    });
    FillDeviceMenu();
    DeviceClick(0);
    sender_.MsgTrack = 0;
    sender_.Velocity = 127;

    song_.ClearGrid();

    for (const std::string& text : InstrumentCatalogue::ItemTexts()) {
        Combo1->addItem(QString::fromStdString(text));
    }
    SetInstrumentList(0);

    // The view's start-up values are those of a new ViewModel and EditState.
    SetTempoBar(DefaultTempo);

    const std::filesystem::path fileName{std::string(AlphaSettingFileName)};
    settingsFiles_ = {std::filesystem::path(AppDir.toStdString()) / fileName};
    if (!options.configDir.isEmpty()) {
        settingsFiles_.push_back(std::filesystem::path(options.configDir.toStdString()) / fileName);
    }
    board_->UseAlpha = ReadAlphaSetting(settingsFiles_);
    menu_->mUseAlphaBlending->setChecked(board_->UseAlpha);

    board_->FillSideBar();
    board_->DrawBoard();

    if (!options.commandLinePath.isEmpty()) {
        FilePath = options.commandLinePath;
        if (QFileInfo(FilePath).isFile()) {
            LoadProject();
        }
    }
    QuietInstrument = false;

    recovery_ = std::make_unique<SongRecovery>(
        options.dataDir, [this]() -> const Song& { return song_; },
        [this] { return board_->mouse.MouseIsDown; }, this);
    if (const std::optional<QString> crashed = recovery_->Begin()) {
        OfferCrashRecovery(*crashed);
    }
    history_.Clear();
    UpdateUndoMenu();
}

// The last session ended without shutting down: its copy of the unsaved song is offered once.
void Form1::OfferCrashRecovery(const QString& path) {
    const QString time = SongRecovery::SavedAt(path).toString(QStringLiteral("HH:mm:ss"));
    if (!dialogs_.AskRestoreDiscard(
            QStringLiteral("Tolvane Corlune Pro did not shut down properly last time. Restore the "
                           "unsaved song as it was at %1?")
                .arg(time))) {
        recovery_->Discard(path);
        return;
    }
    ReplaceSongUntitled(path);
}

// Puts a kept copy of an unsaved song on screen as a new, untitled song that is not saved yet.
// A copy that cannot be read is reported and removed; the song on screen stays.
void Form1::ReplaceSongUntitled(const QString& path) {
    const LoadResult loaded = tolvane::LoadProject(path.toStdString(), song_.Tempo);
    if (!loaded.song) {
        dialogs_.ShowMessage(QStringLiteral("The unsaved song could not be read (%1) and has been "
                                            "discarded.")
                                 .arg(QString::fromStdString(loaded.error)));
        recovery_->Discard(path);
        return;
    }
    ShowLoadedSong(*loaded.song);
    SongPath_.clear();
    ReturnViewToStart();
    SetCaption();
    history_.Clear();
    UpdateUndoMenu();
    recovery_->SongChanged();
}

void Form1::FillDeviceMenu() {
    QList<QString> names;
    for (int item = 1; item < devices_->ItemCount(); ++item) {
        names.append(QString::fromStdString(devices_->Caption(item)));
    }
    menu_->FillDevices(names);
    for (int item = 0; item < menu_->Device.size(); ++item) {
        connect(menu_->Device[item], &QAction::triggered, this,
                [this, item] { DeviceClick(item); });
    }
}

QToolButton* Form1::MakeGraphicalButton(QWidget* parent, const QRect& geometry, const char* icon,
                                        const QString& tooltip, bool checkable) {
    auto* button = new QToolButton(parent);
    button->setGeometry(geometry);
    button->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(QString::fromLatin1(icon))));
    button->setIconSize(geometry.size() - QSize(6, 6));
    button->setToolTip(tooltip);
    button->setCheckable(checkable);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QToolButton* Form1::MakeTrackButton(QWidget* parent, int track, bool checkable) {
    auto* button = new QToolButton(parent);
    button->setGeometry(Px(360 * track), 0, Px(375), Px(375));
    button->setText(QString::number(track + 1));
    button->setCheckable(checkable);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFont(NamedFont("Arial", 12, true));
    const QColor color(TrackColors[static_cast<std::size_t>(track)].OpaqueRgb());
    button->setStyleSheet(
        QStringLiteral("QToolButton { background-color: %1; color: black; "
                       "border: 2px outset %2; }"
                       "QToolButton:checked { border: 2px inset %3; }"
                       "QToolButton:disabled { color: #707070; }")
            .arg(color.name(), color.lighter(130).name(), color.darker(170).name()));
    return button;
}

void Form1::BuildControls(QWidget* client) {
    Label6 = MakeHeading(client, TwipRect(120, 0, 2655, 255), QStringLiteral("Functions"));
    Label1 = MakeHeading(client, TwipRect(3240, 0, 2895, 255), QStringLiteral("Tempo"));
    Label2 = MakeHeading(client, TwipRect(6120, 0, 2895, 255), QStringLiteral("Edit Track"));
    Label5 = MakeHeading(client, TwipRect(9120, 0, 1215, 255), QStringLiteral("Transpose"));
    Label4 = MakeHeading(client, TwipRect(3120, 840, 2895, 255), QStringLiteral("Instruments"));
    Label3 = MakeHeading(client, TwipRect(6120, 840, 2895, 255), QStringLiteral("Hide Tracks"));

    FunctionsFrame = MakeFrame(client, TwipRect(120, 240, 3015, 375), "FunctionsFrame");
    const char* toolIcons[] = {"draw", "insertion", "select"};
    const QString toolTips[] = {QStringLiteral("Draw Mode"),
                                QStringLiteral("Start/Insertion Position"),
                                QStringLiteral("Select Area")};
    auto* tools = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        FunctionBut[i] = MakeGraphicalButton(FunctionsFrame, TwipRect(360 * i, 0, 375, 375),
                                             toolIcons[i], toolTips[i], true);
        FunctionBut[i]->setObjectName(IndexedName("FunctionBut", i));
        tools->addButton(FunctionBut[i], i);
    }
    FunctionBut[0]->setChecked(true);
    struct Command {
        QToolButton** button;
        const char* name;
        int left;
        const char* icon;
        const char* tooltip;
    };
    const Command commands[] = {
        {&CopyBut, "CopyBut", 1080, "copy", "Copy Selection"},
        {&CutBut, "CutBut", 1440, "cut", "Cut Selection"},
        {&PasteBut, "PasteBut", 1800, "paste", "Paste (Overwrite)"},
        {&PasteIntoBut, "PasteIntoBut", 2160, "paste-insert", "Paste (Insert)"},
        {&InsertColumnBut, "InsertColumnBut", 2520, "insert-space", "Insert Space"},
    };
    for (const Command& c : commands) {
        *c.button = MakeGraphicalButton(FunctionsFrame, TwipRect(c.left, 0, 375, 375), c.icon,
                                        QString::fromLatin1(c.tooltip), false);
        (*c.button)->setObjectName(QString::fromLatin1(c.name));
    }

    HScroll2 = new QScrollBar(Qt::Horizontal, client);
    HScroll2->setObjectName(QStringLiteral("HScroll2"));
    HScroll2->setGeometry(TwipRect(3120, 240, 2895, 255));
    HScroll2->setRange(MinTempo, MaxTempo);
    HScroll2->setPageStep(10);
    HScroll2->setSingleStep(1);
    HScroll2->setValue(DefaultTempo);
    HScroll2->setFocusPolicy(Qt::NoFocus);

    TempoLabel = new QLabel(client);
    TempoLabel->setObjectName(QStringLiteral("TempoLabel"));
    TempoLabel->setGeometry(TwipRect(3120, 480, 2895, 255));
    TempoLabel->setAlignment(Qt::AlignCenter);

    Combo1 = new QComboBox(client);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setGeometry(TwipRect(3120, 1080, 2895, 315));
    Combo1->setMaxVisibleItems(24);

    EditTrackFrame = MakeFrame(client, TwipRect(6120, 240, 2895, 495), "EditTrackFrame");
    MuteTrackFrame = MakeFrame(client, TwipRect(6120, 1080, 2895, 495), "MuteTrackFrame");
    auto* editTracks = new QButtonGroup(this);
    for (int t = 0; t < TrackCount; ++t) {
        TrackSel[t] = MakeTrackButton(EditTrackFrame, t, true);
        TrackSel[t]->setObjectName(IndexedName("TrackSel", t));
        editTracks->addButton(TrackSel[t], t);
        TrackHide[t] = MakeTrackButton(MuteTrackFrame, t, true);
        TrackHide[t]->setObjectName(IndexedName("TrackHide", t));
    }
    TrackSel[0]->setChecked(true);
    TrackHide[0]->setEnabled(false);

    TransposeFrame = MakeFrame(client, TwipRect(9120, 240, 1215, 375), "TransposeFrame");
    TransposeBut[0] = MakeGraphicalButton(TransposeFrame, TwipRect(240, 0, 375, 375), "down",
                                          QStringLiteral("Move All Notes Down One"), false);
    TransposeBut[1] = MakeGraphicalButton(TransposeFrame, TwipRect(600, 0, 375, 375), "up",
                                          QStringLiteral("Move All Notes Up One"), false);
    for (int i = 0; i < 2; ++i) {
        TransposeBut[i]->setObjectName(IndexedName("TransposeBut", i));
        TransposeBut[i]->setFont(NamedFont("Verdana", 12, true));
    }

    RewindBut = MakeGraphicalButton(client, TwipRect(840, 960, 375, 375), "rewind",
                                    QStringLiteral("Return to Start"), false);
    RewindBut->setObjectName(QStringLiteral("RewindBut"));
    auto* transport = new QButtonGroup(this);
    PlayAndStop[0] = MakeGraphicalButton(client, TwipRect(1320, 960, 375, 375), "play",
                                         QStringLiteral("Play"), true);
    PlayAndStop[1] = MakeGraphicalButton(client, TwipRect(1800, 960, 375, 375), "stop",
                                         QStringLiteral("Stop"), true);
    for (int i = 0; i < 2; ++i) {
        PlayAndStop[i]->setObjectName(IndexedName("PlayAndStop", i));
        transport->addButton(PlayAndStop[i], i);
    }
    PlayAndStop[1]->setChecked(true);

    InstLabel = new QLabel(client);
    InstLabel->setObjectName(QStringLiteral("InstLabel"));
    InstLabel->setGeometry(TwipRect(0, 1440, 3015, 255));

    Shape1 = new ShapeWidget(ShapeWidget::Style::Outline, Qt::black, client);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(TwipRect(120, 2040, 10125, 6045));
    Shape3 = new ShapeWidget(ShapeWidget::Style::Filled, Qt::black, client);
    Shape3->setObjectName(QStringLiteral("Shape3"));
    Shape3->setGeometry(TwipRect(120, 1800, 495, 255));
    Shape2 = new ShapeWidget(ShapeWidget::Style::Filled, Qt::black, client);
    Shape2->setObjectName(QStringLiteral("Shape2"));
    Shape2->setGeometry(TwipRect(600, 1800, 9915, 255));

    for (int i = 0; i < 10; ++i) {
        auto* label = new QLabel(QString::number(i), client);
        label->setObjectName(IndexedName("TopBar", i));
        label->setGeometry(TwipRect(600 + 960 * i, 1800, 495, 255));
        label->setAutoFillBackground(true);
        QPalette p = label->palette();
        p.setColor(QPalette::Window, Qt::black);
        p.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(p);
        TopBar.append(label);
    }
    TopBarOverlay = new RulerOverlay(client);
    TopBarOverlay->setObjectName(QStringLiteral("TopBarOverlay"));
    TopBarOverlay->setGeometry(TwipRect(600, 1800, 9600, 255));

    SideBar = new RowLabelBar(client);
    SideBar->setObjectName(QStringLiteral("SideBar"));
    SideBar->setGeometry(TwipRect(120, 2040, 495, 6315));
    SideBar->setFont(NamedFont("Verdana", 9.75));

    MusicBox = new BoardWidget(board_->surface, client);
    MusicBox->setObjectName(QStringLiteral("MusicBox"));
    MusicBox->setGeometry(TwipRect(600, 2040, 9615, 6015));

    HScroll1 = new QScrollBar(Qt::Horizontal, client);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    HScroll1->setGeometry(TwipRect(600, 8100, 9645, 255));
    VScroll1 = new QScrollBar(Qt::Vertical, client);
    VScroll1->setObjectName(QStringLiteral("VScroll1"));
    VScroll1->setGeometry(TwipRect(10260, 2040, 255, 6015));
    for (QScrollBar* bar : {HScroll1, VScroll1}) {
        bar->setFocusPolicy(Qt::NoFocus);
    }
    HScroll1->setRange(20, 980);
    HScroll1->setPageStep(40);
    HScroll1->setValue(20);
    VScroll1->setRange(12, 115);
    VScroll1->setPageStep(25);
    VScroll1->setValue(12);

    MusicBox->setFocus();
}

void Form1::ConnectControls() {
    for (int i = 0; i < 3; ++i) {
        connect(FunctionBut[i], &QToolButton::clicked, this, [this, i] { FunctionButClick(i); });
    }
    connect(CopyBut, &QToolButton::clicked, this, [this] { CopyButClick(); });
    connect(CutBut, &QToolButton::clicked, this, [this] { CutButClick(); });
    connect(PasteBut, &QToolButton::clicked, this, [this] { PasteButClick(); });
    connect(PasteIntoBut, &QToolButton::clicked, this, [this] { PasteIntoButClick(); });
    connect(InsertColumnBut, &QToolButton::clicked, this, [this] { InsertColumnButClick(); });
    connect(HScroll2, &QScrollBar::valueChanged, this, [this] {
        const Song before = song_;
        HScroll2Change();
        if (!HScroll2->isSliderDown()) {
            CommitChange(before, QStringLiteral("Tempo"));
        }
    });
    // A drag of the tempo bar is one change, from the press to the release.
    connect(HScroll2, &QScrollBar::sliderPressed, this, [this] { tempoGestureStart_ = song_; });
    connect(HScroll2, &QScrollBar::sliderReleased, this, [this] {
        if (tempoGestureStart_) {
            CommitChange(*tempoGestureStart_, QStringLiteral("Tempo"));
            tempoGestureStart_.reset();
        }
    });
    connect(Combo1, &QComboBox::activated, this, [this] { Combo1Click(); });
    for (int t = 0; t < TrackCount; ++t) {
        connect(TrackSel[t], &QToolButton::clicked, this, [this, t] { TrackSelClick(t); });
        connect(TrackHide[t], &QToolButton::clicked, this, [this, t] { TrackHideClick(t); });
    }
    for (int i = 0; i < 2; ++i) {
        connect(TransposeBut[i], &QToolButton::clicked, this, [this, i] { TransposeButClick(i); });
        connect(PlayAndStop[i], &QToolButton::clicked, this, [this, i] { PlayAndStopClick(i); });
    }
    connect(RewindBut, &QToolButton::clicked, this, [this] { RewindButClick(); });

    connect(HScroll1, &QScrollBar::valueChanged, this, [this] { board_->HScroll1Change(); });
    connect(VScroll1, &QScrollBar::valueChanged, this, [this] { board_->VScroll1Change(); });
    connect(MusicBox, &BoardWidget::MousePressed, this,
            [this](double x, double y, int button, int buttons) {
                const Song before = song_;
                board_->mouse.Press(board_->Window(), BoardBusy(), {x, y, button, buttons});
                CommitChange(before, QStringLiteral("Erase Note"));
            });
    connect(MusicBox, &BoardWidget::MouseMoved, this, [this](double x, double y, int buttons) {
        board_->mouse.Move(board_->Window(), BoardBusy(), {x, y, 0, buttons});
    });
    connect(MusicBox, &BoardWidget::MouseReleased, this,
            [this](double x, double y, int button, int buttons) {
                const Song before = song_;
                board_->mouse.Release(board_->Window(), BoardBusy(), {x, y, button, buttons});
                CommitChange(before, QStringLiteral("Draw Note"));
            });
    connect(TopBarOverlay, &RulerOverlay::pressed, this,
            [this](double x) { board_->mouse.RulerPress(board_->Window(), BoardBusy(), x); });

    connect(menu_->mNew, &QAction::triggered, this, [this] { mNewClick(); });
    connect(menu_->mOpen, &QAction::triggered, this, [this] { mOpenClick(); });
    connect(menu_->mSave, &QAction::triggered, this, [this] { mSaveClick(); });
    connect(menu_->mSaveAs, &QAction::triggered, this, [this] { mSaveAsClick(); });
    connect(menu_->mExporttoMidi, &QAction::triggered, this, [this] { mExporttoMidiClick(); });
    connect(menu_->mExit, &QAction::triggered, this, [this] { mExitClick(); });
    connect(menu_->mUseAlphaBlending, &QAction::triggered, this,
            [this] { mUseAlphaBlendingClick(); });
    connect(menu_->mReverseNotes, &QAction::triggered, this, [this] { mReverseNotesClick(); });
    connect(menu_->mFlipNotes, &QAction::triggered, this, [this] { mFlipNotesClick(); });
    connect(menu_->mnuhlpabout, &QAction::triggered, this, [this] { mnuhlpaboutClick(); });
    connect(menu_->mUndo, &QAction::triggered, this, [this] { mUndoClick(); });
    connect(menu_->mRedo, &QAction::triggered, this, [this] { mRedoClick(); });
    connect(menu_->mRecoverUnsaved, &QAction::triggered, this, [this] { mRecoverUnsavedClick(); });
}

// The board and its back buffer belong to the play cursor until the end-of-play redraw, also
// while play finishes after Stop: a drag on the board would share the back buffer with it.
bool Form1::BoardBusy() const {
    return playInProgress_;
}

void Form1::GiveFocusToBoard() {
    MusicBox->setFocus();
}

// --- Tools, clipboard and column operations

void Form1::FunctionButClick(int index) {
    GiveFocusToBoard();
    board_->mouse.ChooseTool(index);
}

void Form1::CopyButClick() {
    GiveFocusToBoard();
    if (!Copy(song_, edit_, clipboard_)) {
        return;
    }
    board_->DrawBoard();
    FunctionBut[InsertionPositionTool]->setChecked(true);
    FunctionButClick(InsertionPositionTool);
}

void Form1::CutButClick() {
    GiveFocusToBoard();
    const Song before = song_;
    if (!Cut(song_, edit_, clipboard_)) {
        return;
    }
    CommitChange(before, QStringLiteral("Cut"));
    FunctionBut[InsertionPositionTool]->setChecked(true);
    FunctionButClick(InsertionPositionTool);
    board_->DrawBoard();
}

// A command that changes the song: the board takes the focus first, the change becomes a step of
// the history, and the board is redrawn.
void Form1::ChangeSong(const QString& label, const std::function<void()>& change) {
    GiveFocusToBoard();
    const Song before = song_;
    change();
    CommitChange(before, label);
    board_->DrawBoard();
}

void Form1::PasteButClick() {
    ChangeSong(QStringLiteral("Paste"), [this] { PasteOverwrite(song_, edit_, clipboard_); });
}

void Form1::PasteIntoButClick() {
    ChangeSong(QStringLiteral("Paste (Insert)"), [this] { PasteInsert(song_, edit_, clipboard_); });
}

void Form1::InsertColumnButClick() {
    ChangeSong(QStringLiteral("Insert Space"), [this] { InsertSpace(song_, edit_); });
}

void Form1::TransposeButClick(int index) {
    ChangeSong(QStringLiteral("Transpose"), [this, index] { Transpose(song_, edit_, index); });
}

void Form1::mFlipNotesClick() {
    ChangeSong(QStringLiteral("Flip Notes"), [this] { FlipNotes(song_, edit_); });
}

void Form1::mReverseNotesClick() {
    ChangeSong(QStringLiteral("Reverse Notes"), [this] { ReverseNotes(song_, edit_); });
}

// --- Instruments and tracks

// Sets the list's selection from code and runs its processing, as a choice does.
void Form1::SetInstrumentList(int instrument) {
    Combo1->setCurrentIndex(std::clamp(instrument, 0, Combo1->count() - 1));
    Combo1Click();
}

void Form1::Combo1Click() {
    const int instrument = Combo1->currentIndex();
    const Song before = song_;
    ApplyInstrumentChoice(song_, edit_, instrument);
    CommitChange(before, QStringLiteral("Instrument"));
    sender_.MsgTrack = edit_.EditTrack;
    sender_.SendProgram(instrument);
    if (!QuietInstrument) {
        Audition(AuditionRow);
    }
}

// A quarter of a second of the edit track's instrument. Each audition ends its own note, on the
// channel and key it struck, whatever is chosen meanwhile; a choice made during an audition of the
// same note sounds its full quarter second too.
void Form1::Audition(int row) {
    sender_.MsgTrack = edit_.EditTrack;
    const NoteAddress note = sender_.AddressOfRow(row);
    auditions_.Begin(note);
    QTimer::singleShot(AuditionMs, Qt::PreciseTimer, this, [this, note] { auditions_.End(note); });
}

void Form1::TrackSelClick(int index) {
    GiveFocusToBoard();
    if (!edit_.SelectTrack(index)) {
        return;
    }
    for (int t = 0; t < TrackCount; ++t) {
        TrackHide[t]->setEnabled(edit_.CanHideTrack(t));
    }
    sender_.MsgTrack = index;
    sender_.SendProgram(song_.TrackInst[index]);
    SetInstrumentList(song_.TrackInst[index]);
    board_->DrawBoard();
}

void Form1::TrackHideClick(int index) {
    GiveFocusToBoard();
    edit_.SetHidden(index, TrackHide[index]->isChecked());
    TrackHide[index]->setChecked(edit_.IsHidden(index));
    TrackSel[index]->setEnabled(edit_.CanSelectTrack(index));
    board_->DrawBoard();
}

// --- Tempo and transport

void Form1::SetTempoBar(int tempo) {
    {
        const QSignalBlocker blocker(HScroll2);
        HScroll2->setValue(tempo);
    }
    HScroll2Change();
}

void Form1::HScroll2Change() {
    song_.Tempo = static_cast<std::int16_t>(HScroll2->value());
    transport_->SetTempo(song_.Tempo);
    TempoLabel->setText(QString::fromStdString(TempoLabelText(song_.Tempo)));
}

void Form1::RewindButClick() {
    GiveFocusToBoard();
    ReturnViewToStart();
}

void Form1::ReturnViewToStart() {
    board_->view.FirstStep = 0;
    board_->view.LastStep = board_->view.ViewLastCol;
    edit_.InsertPos = 0;
    board_->DrawBoard();
    board_->SetHScroll1Value(board_->view.HScrollBias);
}

void Form1::PlayAndStopClick(int index) {
    GiveFocusToBoard();
    if (index == 0) {
        if (playInProgress_) {
            // Play is already under way or finishing: the click changes nothing.
            PlayAndStop[Playing ? 0 : 1]->setChecked(true);
            return;
        }
        playInProgress_ = true;
        Playing = true;
        LockControls(true);
        PlayLoopStarted();
        return;
    }
    LockControls(false);
    Playing = false;
    transport_->Stop();
}

void Form1::LockControls(bool locked) {
    controlsLocked_ = locked;
    for (QWidget* control : {FunctionsFrame, EditTrackFrame, MuteTrackFrame, TransposeFrame,
                             static_cast<QWidget*>(Combo1), static_cast<QWidget*>(RewindBut)}) {
        control->setEnabled(!locked);
    }
    for (QAction* item : {menu_->mNew, menu_->mOpen, menu_->mSave, menu_->mSaveAs,
                          menu_->mExporttoMidi, menu_->mFlipNotes, menu_->mReverseNotes}) {
        item->setEnabled(!locked);
    }
    UpdateUndoMenu();
}

// The window's part of starting play: the view moves to the start position, the board is redrawn
// without a cursor, and the play thread takes over.
void Form1::PlayLoopStarted() {
    board_->mouse.CancelGesture();
    ViewModel& view = board_->view;
    if (view.MoveToStartPosition(edit_.InsertPos)) {
        board_->SetHScroll1Value(view.FirstStep + view.HScrollBias);
    }
    board_->DrawBoard();
    view.BoardDirty = false;
    board_->CursorSaved = false;
    transport_->Play(song_, edit_.Hidden, edit_.InsertionStep(), sender_.Drum);
}

void Form1::OnStepSent(int playStep) {
    if (!shutDown_) {
        board_->AdvanceCursor(playStep);
    }
}

void Form1::OnStopped(StopCause cause) {
    if (cause == StopCause::SongEnd && !shutDown_) {
        PlayAndStop[1]->setChecked(true);
        LockControls(false);
        Playing = false;
    }
}

void Form1::OnFinished(const DrumStates& drum) {
    if (shutDown_) {
        return;
    }
    sender_.Drum = drum;
    board_->DrawBoard();
    playInProgress_ = false;
}

// --- MIDI device and options

void Form1::DeviceClick(int item) {
    devices_->Choose(item);
    for (int i = 0; i < menu_->Device.size(); ++i) {
        menu_->Device[i]->setChecked(devices_->Checked(i));
    }
}

void Form1::mUseAlphaBlendingClick() {
    board_->UseAlpha = !board_->UseAlpha;
    menu_->mUseAlphaBlending->setChecked(board_->UseAlpha);
    if (!WriteAlphaSetting(settingsFiles_, board_->UseAlpha)) {
        dialogs_.ShowMessage(
            QStringLiteral("The setting could not be saved: no folder for %1 can be written.")
                .arg(Quoted(
                    QString::fromLatin1(AlphaSettingFileName.data(),
                                        static_cast<qsizetype>(AlphaSettingFileName.size())))));
    }
    board_->DrawBoard();
}

// --- Files

void Form1::SetCaption() {
    setWindowTitle(SongPath_.isEmpty() ? AppTitle : AppTitle + QStringLiteral(" - ") + SongPath_);
}

void Form1::mNewClick() {
    if (!dialogs_.AskOkCancel(
            QStringLiteral("Are you sure you want to clear the board and start a new song?"))) {
        return;
    }
    QuietInstrument = true;
    SongPath_.clear();
    song_.ClearGrid();
    for (int t = 0; t < TrackCount; ++t) {
        TrackSel[t]->setEnabled(true);
        TrackHide[t]->setEnabled(true);
        song_.TrackInst[t] = 0;
    }
    edit_.ShowAllTracks();
    for (int t = 0; t < TrackCount; ++t) {
        TrackHide[t]->setChecked(false);
    }
    TrackSel[0]->setChecked(true);
    TrackSelClick(0);
    TrackHide[0]->setEnabled(false);
    SetTempoBar(DefaultTempo);
    sender_.MsgTrack = 0;
    sender_.SendProgram(0);
    SetInstrumentList(0);
    SetCaption();
    edit_.InsertPos = 0;
    board_->view.ScrollByPlayer = true;
    board_->SetHScroll1Value(HScroll1->minimum());
    board_->view.ScrollByPlayer = false;
    board_->DrawBoard();
    GiveFocusToBoard();
    QuietInstrument = false;
    history_.Clear();
    recovery_->SongSaved();
    fromUnsavedSong_ = false;
    UpdateUndoMenu();
}

void Form1::mOpenClick() {
    const QString chosen = dialogs_.AskOpenFileName(
        QStringLiteral("Open Music File"), QStringLiteral("*.mia"), QStringLiteral("*.mia"));
    const std::optional<std::string> path = ProjectOpenPath(chosen.toStdString());
    if (!path) {
        return;
    }
    FilePath = QString::fromStdString(*path);
    if (!QFileInfo(FilePath).isFile()) {
        return;
    }
    LoadProject();
}

// Reads FilePath into a new song; only a file read whole replaces the song on screen.
void Form1::LoadProject() {
    LoadResult loaded = tolvane::LoadProject(FilePath.toStdString(), song_.Tempo);
    if (!loaded.song) {
        dialogs_.ShowMessage(QStringLiteral("Could not open %1: %2")
                                 .arg(Quoted(FilePath), QString::fromStdString(loaded.error)));
        return;
    }
    SongPath_ = FilePath;
    ShowLoadedSong(*loaded.song);
    ReturnViewToStart();
    SetCaption();
    history_.Clear();
    if (recovery_) {
        recovery_->SongSaved();
    }
    fromUnsavedSong_ = false;
    UpdateUndoMenu();
}

// Puts a whole song on screen: the tempo bar and label (a file without a tempo was read with the
// current one), the instrument list and the edit track's set-up. The notes keep the instruments
// they hold, whatever steps are selected.
void Form1::ShowLoadedSong(const Song& song) {
    song_ = song;
    SetTempoBar(song_.Tempo);
    QuietInstrument = true;
    Combo1->setCurrentIndex(song_.TrackInst[edit_.EditTrack]);
    sender_.MsgTrack = edit_.EditTrack;
    sender_.SendProgram(song_.TrackInst[edit_.EditTrack]);
    QuietInstrument = false;
}

void Form1::SaveProject() {
    const WriteResult written = tolvane::SaveProject(FilePath.toStdString(), song_);
    if (!written) {
        dialogs_.ShowMessage(QStringLiteral("Could not save %1: %2")
                                 .arg(Quoted(FilePath), QString::fromStdString(written.Error)));
        return;
    }
    SongPath_ = FilePath;
    SetCaption();
    recovery_->SongSaved();
    if (fromUnsavedSong_) {
        recovery_->Discard(recovery_->UnsavedPath());
        fromUnsavedSong_ = false;
    }
    UpdateUndoMenu();
}

void Form1::mSaveClick() {
    if (SongPath_.isEmpty()) {
        mSaveAsClick();
        return;
    }
    FilePath = SongPath_;
    SaveProject();
}

void Form1::mSaveAsClick() {
    const QString chosen = dialogs_.AskSaveFileName(
        QStringLiteral("Save Tolvane Corlune Project as"),
        QStringLiteral("Tolvane Corlune Project (*.mia)"), QStringLiteral("*.mia"));
    const std::optional<std::string> path = ProjectSavePath(chosen.toStdString());
    if (!path) {
        return;
    }
    FilePath = QString::fromStdString(*path);
    SaveProject();
}

void Form1::mExporttoMidiClick() {
    const QString chosen =
        dialogs_.AskSaveFileName(QStringLiteral("Export to MIDI File"),
                                 QStringLiteral("MIDI File (*.mid)"), QStringLiteral("*.mid"));
    const std::optional<std::string> path = MidiExportPath(chosen.toStdString());
    if (!path) {
        return;
    }
    FilePath = QString::fromStdString(*path);
    const WriteResult written = ExportMidi(FilePath.toStdString(), song_, edit_.Hidden);
    if (!written) {
        dialogs_.ShowMessage(QStringLiteral("Could not export %1: %2")
                                 .arg(Quoted(FilePath), QString::fromStdString(written.Error)));
    }
}

// --- Window size

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client_ && event->type() == QEvent::Resize) {
        FormResize();
    }
    return QMainWindow::eventFilter(watched, event);
}

// A move to a screen of another pixel density draws the board afresh at that density.
void Form1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (QWindow* window = windowHandle(); window != nullptr && !screenWatched_) {
        screenWatched_ = true;
        connect(window, &QWindow::screenChanged, this, [this] { FormResize(); });
    }
}

void Form1::FormResize() {
    if (isMinimized()) {
        return;
    }
    const bool restored = !isMaximized() && !isFullScreen();
    // The frame around the client area: borders, caption and menu bar.
    const QSize frame = frameGeometry().size() - client_->size();
    if (restored) {
        const int minimumWidth = MinimumOuterWidth - frame.width();
        const int minimumHeight = MinimumOuterHeight - frame.height();
        setMinimumSize(std::max(0, MinimumOuterWidth - (frameGeometry().width() - width())),
                       std::max(0, MinimumOuterHeight - (frameGeometry().height() - height())));
        if (client_->width() < minimumWidth || client_->height() < minimumHeight) {
            resize(width() + std::max(0, minimumWidth - client_->width()),
                   height() + std::max(0, minimumHeight - client_->height()));
        }
    }
    board_->FitTo(client_->width(), client_->height());
    if (restored) {
        // Snap the window around the board so that it comes to rest at the same count of
        // columns and rows.
        const QSize snapped(board_->view.SnapInnerWidth(), board_->view.SnapInnerHeight());
        if (snapped != client_->size()) {
            resize(size() + (snapped - client_->size()));
        }
    }
    GiveFocusToBoard();
}

// --- Undo, redo and recovery

// A change took the song from `before` to what it is now: one step of the history, and a copy of
// the unsaved song is due.
void Form1::CommitChange(const Song& before, const QString& label) {
    if (history_.Record(before, song_, label.toStdString())) {
        SongChangedOutsideHistory();
        UpdateUndoMenu();
    }
}

void Form1::SongChangedOutsideHistory() {
    if (recovery_) {
        recovery_->SongChanged();
    }
}

void Form1::UpdateUndoMenu() {
    const QString undo = QString::fromStdString(history_.UndoLabel());
    const QString redo = QString::fromStdString(history_.RedoLabel());
    menu_->mUndo->setText(undo.isEmpty() ? QStringLiteral("&Undo")
                                         : QStringLiteral("&Undo ") + undo);
    menu_->mRedo->setText(redo.isEmpty() ? QStringLiteral("&Redo")
                                         : QStringLiteral("&Redo ") + redo);
    menu_->mUndo->setEnabled(!controlsLocked_ && history_.CanUndo());
    menu_->mRedo->setEnabled(!controlsLocked_ && history_.CanRedo());
    menu_->mRecoverUnsaved->setEnabled(!controlsLocked_ && recovery_ && recovery_->UnsavedSong());
}

void Form1::mUndoClick() {
    TakeHistoryStep(&SongHistory::Undo);
}

void Form1::mRedoClick() {
    TakeHistoryStep(&SongHistory::Redo);
}

// Undo or Redo: the song comes back whole, with its tempo and the edit track's instrument; the
// selection, the insertion position, the tool and the view stay. Not during play or a gesture.
void Form1::TakeHistoryStep(std::optional<Song> (SongHistory::*step)(const Song&)) {
    if (Playing || board_->mouse.MouseIsDown) {
        return;
    }
    if (const std::optional<Song> song = (history_.*step)(song_)) {
        ShowLoadedSong(*song);
        board_->DrawBoard();
        SongChangedOutsideHistory();
    }
    UpdateUndoMenu();
}

void Form1::mRecoverUnsavedClick() {
    if (Playing) {
        return;
    }
    if (const std::optional<QString> unsaved = recovery_->UnsavedSong()) {
        ReplaceSongUntitled(*unsaved);
        fromUnsavedSong_ = recovery_->UnsavedSong().has_value();
        UpdateUndoMenu();
    }
}

// --- About

void Form1::mnuhlpaboutClick() {
    if (!about_) {
        about_ = std::make_unique<AboutWindow>([this] {
            const SysInfo sysInfo(KeyStore(keyStorePath_), Launcher::FromEnvironment(QString()),
                                  [this](const QString& text) { dialogs_.ShowMessage(text); });
            sysInfo.StartSysInfo();
        });
    }
    about_->ShowAbout();
}

// --- Shut-down

void Form1::mExitClick() {
    ShutDown();
    QApplication::quit();
}

// What sounds is switched off before the output closes.
void Form1::ShutDown() {
    if (shutDown_) {
        return;
    }
    shutDown_ = true;
    transport_->Shutdown();
    output_.Close();
    if (recovery_) {
        recovery_->End();
    }
    if (about_) {
        about_->close();
    }
}

void Form1::closeEvent(QCloseEvent* event) {
    ShutDown();
    event->accept();
    QApplication::quit();
}

} // namespace tolvane
