#include "shell/form1.h"

#include "shell/row_label_bar.h"
#include "shell/ruler_overlay.h"
#include "shell/shape_widget.h"
#include "shell/twips.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QScrollBar>
#include <QToolButton>

// The icons are compiled into this library; a static library must register them itself.
static void InitIconResources() {
    Q_INIT_RESOURCE(icons);
}

namespace tolvane {

namespace {

const QString AppTitle = QStringLiteral("Tolvane Corlune Pro");

// Back colours of the track buttons, R G B.
constexpr std::array<QRgb, TrackCount> TrackButtonColors = {0xFF0000, 0xFF8000, 0xC0C000, 0x00FF00,
                                                            0x00FFFF, 0x8080FF, 0xFF00FF, 0x996644};

QFont VerdanaFont(double points, bool bold = false) {
    QFont font(QStringLiteral("Verdana"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QFont ArialFont(double points, bool bold) {
    QFont font(QStringLiteral("Arial"));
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

} // namespace

Form1::Form1(const Form1Options& options, QWidget* parent) : QMainWindow(parent) {
    InitIconResources();
    setWindowTitle(AppTitle);
    setWindowIcon(QIcon(QStringLiteral(":/icons/tolvane-corlune.svg")));
    setFont(VerdanaFont(8.25));
    resize(Px(10665), Px(8190));

    menu_ = std::make_unique<MainMenu>(menuBar());
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("Client"));
    setCentralWidget(client);
    BuildControls(client);
    ConnectControls();

    // Start-up, in this order.
    QuietInstrument = true;
    AppDir = options.appDir;
    if (!AppDir.endsWith(QLatin1Char('/'))) {
        AppDir += QLatin1Char('/');
    }
    menu_->Device[0]->setChecked(true);
    song_.ClearGrid();
    HScroll2->setValue(DefaultTempo);
    HScroll2Change();
    QuietInstrument = false;
}

Form1::~Form1() = default;

QToolButton* Form1::MakeGraphicalButton(QWidget* parent, const QRect& geometry, const char* icon,
                                        const QString& tooltip, bool checkable) {
    auto* button = new QToolButton(parent);
    button->setGeometry(geometry);
    button->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(QString::fromLatin1(icon))));
    button->setIconSize(geometry.size() - QSize(6, 6));
    button->setToolTip(tooltip);
    button->setCheckable(checkable);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(false);
    return button;
}

QToolButton* Form1::MakeTrackButton(QWidget* parent, int track, bool checkable) {
    auto* button = new QToolButton(parent);
    button->setGeometry(Px(360 * track), 0, Px(375), Px(375));
    button->setText(QString::number(track + 1));
    button->setCheckable(checkable);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFont(ArialFont(12, true));
    const QColor color(TrackButtonColors[track]);
    button->setStyleSheet(
        QStringLiteral("QToolButton { background-color: %1; color: black; "
                       "border: 2px outset %2; }"
                       "QToolButton:checked { border: 2px inset %3; }"
                       "QToolButton:disabled { color: #606060; }")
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
    CopyBut = MakeGraphicalButton(FunctionsFrame, TwipRect(1080, 0, 375, 375), "copy",
                                  QStringLiteral("Copy Selection"), false);
    CutBut = MakeGraphicalButton(FunctionsFrame, TwipRect(1440, 0, 375, 375), "cut",
                                 QStringLiteral("Cut Selection"), false);
    PasteBut = MakeGraphicalButton(FunctionsFrame, TwipRect(1800, 0, 375, 375), "paste",
                                   QStringLiteral("Paste (Overwrite)"), false);
    PasteIntoBut = MakeGraphicalButton(FunctionsFrame, TwipRect(2160, 0, 375, 375), "paste-insert",
                                       QStringLiteral("Paste (Insert)"), false);
    InsertColumnBut = MakeGraphicalButton(FunctionsFrame, TwipRect(2520, 0, 375, 375),
                                          "insert-space", QStringLiteral("Insert Space"), false);
    CopyBut->setObjectName(QStringLiteral("CopyBut"));
    CutBut->setObjectName(QStringLiteral("CutBut"));
    PasteBut->setObjectName(QStringLiteral("PasteBut"));
    PasteIntoBut->setObjectName(QStringLiteral("PasteIntoBut"));
    InsertColumnBut->setObjectName(QStringLiteral("InsertColumnBut"));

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
        TransposeBut[i]->setFont(VerdanaFont(12, true));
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
    SideBar->setFont(VerdanaFont(9.75));

    MusicBox = new QWidget(client);
    MusicBox->setObjectName(QStringLiteral("MusicBox"));
    MusicBox->setGeometry(TwipRect(600, 2040, 9615, 6015));
    MusicBox->setFocusPolicy(Qt::StrongFocus);

    HScroll1 = new QScrollBar(Qt::Horizontal, client);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    HScroll1->setGeometry(TwipRect(600, 8100, 9645, 255));
    HScroll1->setRange(20, 980);
    HScroll1->setPageStep(40);
    HScroll1->setValue(20);
    HScroll1->setFocusPolicy(Qt::NoFocus);
    VScroll1 = new QScrollBar(Qt::Vertical, client);
    VScroll1->setObjectName(QStringLiteral("VScroll1"));
    VScroll1->setGeometry(TwipRect(10260, 2040, 255, 6015));
    VScroll1->setRange(12, 115);
    VScroll1->setPageStep(25);
    VScroll1->setValue(12);
    VScroll1->setFocusPolicy(Qt::NoFocus);

    MusicBox->setFocus();
}

void Form1::ConnectControls() {
    for (int i = 0; i < 3; ++i) {
        connect(FunctionBut[i], &QToolButton::clicked, this, [this, i] { FunctionButClick(i); });
    }
    for (int t = 0; t < TrackCount; ++t) {
        connect(TrackSel[t], &QToolButton::clicked, this, [this, t] { TrackSelClick(t); });
        connect(TrackHide[t], &QToolButton::clicked, this, [this, t] { TrackHideClick(t); });
    }
    for (int i = 0; i < 2; ++i) {
        connect(PlayAndStop[i], &QToolButton::clicked, this, [this, i] { PlayAndStopClick(i); });
    }
    connect(HScroll2, &QScrollBar::valueChanged, this, [this] { HScroll2Change(); });
    connect(menu_->mExit, &QAction::triggered, this, [this] { mExitClick(); });
}

void Form1::GiveFocusToBoard() {
    MusicBox->setFocus();
}

void Form1::FunctionButClick(int) {
    GiveFocusToBoard();
}

void Form1::TrackSelClick(int) {
    GiveFocusToBoard();
}

void Form1::TrackHideClick(int) {
    GiveFocusToBoard();
}

void Form1::PlayAndStopClick(int) {
    GiveFocusToBoard();
}

void Form1::HScroll2Change() {
    song_.Tempo = static_cast<std::int16_t>(HScroll2->value());
    TempoLabel->setText(QString::number(song_.Tempo));
}

void Form1::mExitClick() {
    ShutDown();
    QApplication::quit();
}

void Form1::ShutDown() {
    if (shutDown_) {
        return;
    }
    shutDown_ = true;
}

void Form1::closeEvent(QCloseEvent* event) {
    ShutDown();
    event->accept();
    QApplication::quit();
}

} // namespace tolvane
