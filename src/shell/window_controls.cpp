/*
 * Builds every control of the main window in one pass and returns pointers to them in a
 * WindowControls. Geometry is written in twips and turned into pixels by TwipRect. Each Build step
 * creates one area as children of client, whose Qt ownership frees them with it. Controls get
 * object names, which the tests look them up by. Button groups make the tool buttons, the
 * edit-track buttons and play/stop each exclusive, while the hide buttons stay free.
 * LockedDuringPlay hands out six of the frames and controls as one array.
 */
#include "shell/window_controls.h"

#include "board/board_colors.h"
#include "board/board_widget.h"
#include "playback/tempo.h"
#include "shell/row_label_bar.h"
#include "shell/ruler_overlay.h"
#include "shell/shape_widget.h"
#include "shell/twips.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QScrollBar>
#include <QToolButton>

namespace tolvane {

namespace {

// The family is requested by name, and Qt substitutes a close match when it is not installed.
QFont NamedFont(const char* family, double points, bool bold = false) {
    QFont font(QString::fromLatin1(family));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// The tempo bar and the instrument list change only by a deliberate pick: a wheel turned while the
// pointer passes over them does nothing (the focus stays on the board, so nothing else would show
// that the song had changed).
class WheelIgnorer : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning true swallows every wheel event before the watched widget sees it; all other
    // events pass on.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Wheel) {
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// IndexedName("TrackSel", 3) gives "TrackSel_3", the name the tests look that button up by.
QString IndexedName(const char* name, int index) {
    return QStringLiteral("%1_%2").arg(QString::fromLatin1(name)).arg(index);
}

// A caption bar with white text centred on dark grey; auto-fill makes the palette's background
// show.
QLabel* MakeHeading(QWidget* parent, const QRect& geometry, const char* caption) {
    auto* label = new QLabel(QString::fromLatin1(caption), parent);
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

// A button showing only a picture, with a tooltip. Buttons never take the keyboard focus: it
// stays on the board.
QToolButton* MakeGraphicalButton(QWidget* parent, const QRect& geometry, const char* icon,
                                 const char* tooltip, bool checkable) {
    auto* button = new QToolButton(parent);
    button->setGeometry(geometry);
    button->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(QString::fromLatin1(icon))));
    // The icon is 6 pixels smaller than the button in each direction, leaving 3 pixels on each
    // side.
    button->setIconSize(geometry.size() - QSize(6, 6));
    button->setToolTip(QString::fromLatin1(tooltip));
    button->setCheckable(checkable);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// A track's button: its number on its colour, pressed in while checked.
QToolButton* MakeTrackButton(QWidget* parent, int track) {
    auto* button = new QToolButton(parent);
    // Buttons sit 360 twips apart but are 375 wide, so neighbours overlap by 15 twips, one pixel.
    // For example, track 2 starts at 720 twips, which is 48 px, and is 25 px wide.
    button->setGeometry(Px(360 * track), 0, Px(375), Px(375));
    button->setText(QString::number(track + 1));
    button->setCheckable(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFont(NamedFont("Arial", 12, true));
    // The face takes the track's colour without alpha; lighter(130) and darker(170) give the
    // outset and inset border shades.
    const QColor color(TrackColors[static_cast<std::size_t>(track)].OpaqueRgb());
    button->setStyleSheet(
        QStringLiteral("QToolButton { background-color: %1; color: black; "
                       "border: 2px outset %2; }"
                       "QToolButton:checked { border: 2px inset %3; }"
                       "QToolButton:disabled { color: #707070; }")
            .arg(color.name(), color.lighter(130).name(), color.darker(170).name()));
    return button;
}

QLabel* MakeBlackLabel(QWidget* parent, const QString& caption) {
    auto* label = new QLabel(caption, parent);
    label->setAutoFillBackground(true);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(p);
    return label;
}

QScrollBar* MakeScrollBar(QWidget* parent, Qt::Orientation orientation, const char* name,
                          const QRect& geometry) {
    auto* bar = new QScrollBar(orientation, parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setGeometry(geometry);
    bar->setFocusPolicy(Qt::NoFocus);
    return bar;
}

// Sets the object name and returns the same pointer, so creating and naming fit in one expression.
template <typename Widget> Widget* Named(Widget* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

void BuildHeadings(WindowControls& c, QWidget* client) {
    c.Label6 = MakeHeading(client, TwipRect(120, 0, 2655, 255), "Functions");
    c.Label1 = MakeHeading(client, TwipRect(3240, 0, 2895, 255), "Tempo");
    c.Label2 = MakeHeading(client, TwipRect(6120, 0, 2895, 255), "Edit Track");
    c.Label5 = MakeHeading(client, TwipRect(9120, 0, 1215, 255), "Transpose");
    c.Label4 = MakeHeading(client, TwipRect(3120, 840, 2895, 255), "Instruments");
    c.Label3 = MakeHeading(client, TwipRect(6120, 840, 2895, 255), "Hide Tracks");
}

void BuildFunctions(WindowControls& c, QWidget* client) {
    c.FunctionsFrame = MakeFrame(client, TwipRect(120, 240, 3015, 375), "FunctionsFrame");
    const char* icons[] = {"draw", "insertion", "select"};
    const char* tooltips[] = {"Draw Mode", "Start/Insertion Position", "Select Area"};
    // An exclusive group: checking one tool unchecks the others.
    auto* tools = new QButtonGroup(client);
    for (int i = 0; i < 3; ++i) {
        c.FunctionBut[i] = MakeGraphicalButton(c.FunctionsFrame, TwipRect(360 * i, 0, 375, 375),
                                               icons[i], tooltips[i], true);
        c.FunctionBut[i]->setObjectName(IndexedName("FunctionBut", i));
        tools->addButton(c.FunctionBut[i], i);
    }
    // Draw mode is the tool checked at start.
    c.FunctionBut[0]->setChecked(true);
    struct Command {
        QToolButton** button;
        const char* name;
        int left;
        const char* icon;
        const char* tooltip;
    };
    // The command buttons continue the row after the three tools at 360-twip spacing, from 1080
    // twips (72 px) to 2520 twips (168 px).
    const Command commands[] = {
        {&c.CopyBut, "CopyBut", 1080, "copy", "Copy Selection"},
        {&c.CutBut, "CutBut", 1440, "cut", "Cut Selection"},
        {&c.PasteBut, "PasteBut", 1800, "paste", "Paste (Overwrite)"},
        {&c.PasteIntoBut, "PasteIntoBut", 2160, "paste-insert", "Paste (Insert)"},
        {&c.InsertColumnBut, "InsertColumnBut", 2520, "insert-space", "Insert Space"},
    };
    for (const Command& command : commands) {
        *command.button =
            Named(MakeGraphicalButton(c.FunctionsFrame, TwipRect(command.left, 0, 375, 375),
                                      command.icon, command.tooltip, false),
                  command.name);
    }
}

void BuildTempoAndInstruments(WindowControls& c, QWidget* client) {
    c.HScroll2 = MakeScrollBar(client, Qt::Horizontal, "HScroll2", TwipRect(3120, 240, 2895, 255));
    c.HScroll2->setRange(MinTempo, MaxTempo);
    // PageStepAdd moves the tempo by 10 and SingleStepAdd by 1, which the undo tests rely on.
    c.HScroll2->setPageStep(10);
    c.HScroll2->setSingleStep(1);
    // Set after setRange, so the default falls inside the range rather than being clamped to the
    // range QScrollBar starts with.
    c.HScroll2->setValue(DefaultTempo);

    c.TempoLabel = Named(new QLabel(client), "TempoLabel");
    c.TempoLabel->setGeometry(TwipRect(3120, 480, 2895, 255));
    c.TempoLabel->setAlignment(Qt::AlignCenter);

    c.Combo1 = Named(new QComboBox(client), "Combo1");
    c.Combo1->setGeometry(TwipRect(3120, 1080, 2895, 315));
    // Up to 24 instrument names show when the list drops down.
    c.Combo1->setMaxVisibleItems(24);

    // One filter object, parented to client, serves both widgets.
    auto* wheelIgnorer = new WheelIgnorer(client);
    c.HScroll2->installEventFilter(wheelIgnorer);
    c.Combo1->installEventFilter(wheelIgnorer);
}

void BuildTracks(WindowControls& c, QWidget* client) {
    c.EditTrackFrame = MakeFrame(client, TwipRect(6120, 240, 2895, 495), "EditTrackFrame");
    c.MuteTrackFrame = MakeFrame(client, TwipRect(6120, 1080, 2895, 495), "MuteTrackFrame");
    // An exclusive group, so only one track can be the edit track. The hide buttons are in no
    // group, so any number of them can be checked.
    auto* editTracks = new QButtonGroup(client);
    for (int t = 0; t < TrackCount; ++t) {
        c.TrackSel[t] = MakeTrackButton(c.EditTrackFrame, t);
        c.TrackSel[t]->setObjectName(IndexedName("TrackSel", t));
        editTracks->addButton(c.TrackSel[t], t);
        c.TrackHide[t] = MakeTrackButton(c.MuteTrackFrame, t);
        c.TrackHide[t]->setObjectName(IndexedName("TrackHide", t));
    }
    // Track 0 starts as the edit track, so its hide button starts disabled, in line with the rule
    // that the edit track cannot be hidden.
    c.TrackSel[0]->setChecked(true);
    c.TrackHide[0]->setEnabled(false);
}

void BuildTransposeAndTransport(WindowControls& c, QWidget* client) {
    c.TransposeFrame = MakeFrame(client, TwipRect(9120, 240, 1215, 375), "TransposeFrame");
    // Index 0 moves notes down and index 1 moves them up, so "TransposeBut_1" is the up button.
    c.TransposeBut[0] = MakeGraphicalButton(c.TransposeFrame, TwipRect(240, 0, 375, 375), "down",
                                            "Move All Notes Down One", false);
    c.TransposeBut[1] = MakeGraphicalButton(c.TransposeFrame, TwipRect(600, 0, 375, 375), "up",
                                            "Move All Notes Up One", false);
    for (int i = 0; i < 2; ++i) {
        c.TransposeBut[i]->setObjectName(IndexedName("TransposeBut", i));
        c.TransposeBut[i]->setFont(NamedFont("Verdana", 12, true));
    }

    c.RewindBut = Named(MakeGraphicalButton(client, TwipRect(840, 960, 375, 375), "rewind",
                                            "Return to Start", false),
                        "RewindBut");
    // Play and Stop are checkable and exclusive, so one shows pressed at a time; Stop starts
    // checked.
    auto* transport = new QButtonGroup(client);
    c.PlayAndStop[0] =
        MakeGraphicalButton(client, TwipRect(1320, 960, 375, 375), "play", "Play", true);
    c.PlayAndStop[1] =
        MakeGraphicalButton(client, TwipRect(1800, 960, 375, 375), "stop", "Stop", true);
    for (int i = 0; i < 2; ++i) {
        c.PlayAndStop[i]->setObjectName(IndexedName("PlayAndStop", i));
        transport->addButton(c.PlayAndStop[i], i);
    }
    c.PlayAndStop[1]->setChecked(true);

    c.InstLabel = Named(new QLabel(client), "InstLabel");
    c.InstLabel->setGeometry(TwipRect(0, 1440, 3015, 255));
}

void BuildRulerAndShapes(WindowControls& c, QWidget* client) {
    c.Shape1 = Named(new ShapeWidget(ShapeWidget::Style::Outline, Qt::black, client), "Shape1");
    c.Shape1->setGeometry(TwipRect(120, 2040, 10125, 6045));
    c.Shape3 = Named(new ShapeWidget(ShapeWidget::Style::Filled, Qt::black, client), "Shape3");
    c.Shape3->setGeometry(TwipRect(120, 1800, 495, 255));
    c.Shape2 = Named(new ShapeWidget(ShapeWidget::Style::Filled, Qt::black, client), "Shape2");
    c.Shape2->setGeometry(TwipRect(600, 1800, 9915, 255));

    // Ten ruler labels, 0 to 9, spaced 960 twips apart from 600 twips, so label i sits at 40 +
    // 64·i px.
    for (int i = 0; i < 10; ++i) {
        QLabel* label = MakeBlackLabel(client, QString::number(i));
        label->setObjectName(IndexedName("TopBar", i));
        label->setGeometry(TwipRect(600 + 960 * i, 1800, 495, 255));
        c.TopBar.append(label);
    }
    // The overlay covers the ruler labels. Created after them, it is stacked above them and takes
    // the clicks on the ruler.
    c.TopBarOverlay = Named(new RulerOverlay(client), "TopBarOverlay");
    c.TopBarOverlay->setGeometry(TwipRect(600, 1800, 9600, 255));

    c.SideBar = Named(new RowLabelBar(client), "SideBar");
    c.SideBar->setGeometry(TwipRect(120, 2040, 495, 6315));
    c.SideBar->setFont(NamedFont("Verdana", 9.75));
}

void BuildBoard(WindowControls& c, QWidget* client, const BoardSurface& surface) {
    c.MusicBox = Named(new BoardWidget(surface, client), "MusicBox");
    // 9615 by 6015 twips is 641 by 401 px. At 16 px a cell that is 40 steps by 25 rows, matching
    // the scroll bars' page steps below.
    c.MusicBox->setGeometry(TwipRect(600, 2040, 9615, 6015));

    c.HScroll1 = MakeScrollBar(client, Qt::Horizontal, "HScroll1", TwipRect(600, 8100, 9645, 255));
    c.HScroll1->setRange(20, 980);
    c.HScroll1->setPageStep(40);
    c.HScroll1->setValue(20);
    c.VScroll1 = MakeScrollBar(client, Qt::Vertical, "VScroll1", TwipRect(10260, 2040, 255, 6015));
    c.VScroll1->setRange(12, 115);
    c.VScroll1->setPageStep(25);
    c.VScroll1->setValue(12);
    // The board takes the keyboard focus at start; the buttons and bars built above refuse focus,
    // so it stays there.
    c.MusicBox->setFocus();
}

} // namespace

// The order of steps fixes stacking: a control built later lies above earlier siblings it
// overlaps, as the ruler labels and overlay do over Shape2.
WindowControls WindowControls::Build(QWidget* client, const BoardSurface& surface) {
    WindowControls c;
    BuildHeadings(c, client);
    BuildFunctions(c, client);
    BuildTempoAndInstruments(c, client);
    BuildTracks(c, client);
    BuildTransposeAndTransport(c, client);
    BuildRulerAndShapes(c, client);
    BuildBoard(c, client, surface);
    return c;
}

// Disabling a frame in this list also disables every button inside it, since Qt disables a
// widget's children along with it.
std::array<QWidget*, 6> WindowControls::LockedDuringPlay() const {
    return {FunctionsFrame, EditTrackFrame, MuteTrackFrame, TransposeFrame, Combo1, RewindBut};
}

} // namespace tolvane
