/*
 * Ties the board's view model, its drawn surface and the widgets around it together. Scroll bars,
 * mouse signals and wheel events come in through ConnectWidgets and eventFilter and move the
 * ViewModel. Every full repaint then passes through Redraw, which waits for the first paint. A
 * single-shot timer, restarted by each ShowImage, lets the surface go after a rest, and each
 * method that reads or draws on the surface calls RestoreImage first to make it again. The
 * BoardMouseHost overrides let the mouse editor draw previews, sound notes and change the
 * document.
 */
#include "shell/board_controller.h"

#include "board/board_colors.h"
#include "board/board_layout.h"
#include "board/board_marks.h"
#include "board/board_widget.h"
#include "board/ruler_label.h"
#include "document/song_document.h"
#include "midi/channel_sender.h"
#include "midi/instrument_catalogue.h"
#include "shell/row_label_bar.h"
#include "shell/ruler_overlay.h"
#include "shell/shape_widget.h"

#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>

#include <utility>

namespace tolvane {

namespace {

// How long the board rests, nothing drawn on it, before its image goes.
constexpr int RestAfterMs = 2000;

QRect ToQRect(const PixelRect& r) {
    return {r.Left, r.Top, r.Width, r.Height};
}

// Sets a bar's range and value without running its Change processing: the caller brings the
// view up to date itself.
void SetQuietly(QScrollBar* bar, const ScrollBarRange& range) {
    // The blocker lasts to the end of the function, so none of the setters emits valueChanged. The
    // range is set before the value because QScrollBar clamps a value to the range in force when
    // it is set.
    const QSignalBlocker blocker(bar);
    bar->setRange(range.Min, range.Max);
    bar->setPageStep(range.LargeChange);
    bar->setSingleStep(1);
    bar->setValue(range.Value);
}

} // namespace

BoardController::BoardController(SongDocument& document, EditState& edit, ChannelSender& sender,
                                 std::function<bool()> busy, QObject* parent)
    : QObject(parent), document_(document), edit_(edit), sender_(sender), busy_(std::move(busy)),
      mouse_(document.Current(), edit, *this) {
    // Single-shot, so each start() pushes the one pending timeout back by the full interval
    // instead of queueing another.
    rest_.setSingleShot(true);
    rest_.setInterval(RestAfterMs);
    connect(&rest_, &QTimer::timeout, this, &BoardController::Rest);
}

void BoardController::Attach(const BoardWidgets& widgets) {
    w_ = widgets;
    ConnectWidgets();
}

void BoardController::ConnectWidgets() {
    // A drag or click on the bar itself always counts as not scrolled by the player.
    connect(w_.HScroll1, &QScrollBar::valueChanged, this, [this] { HScroll1Change(false); });
    connect(w_.VScroll1, &QScrollBar::valueChanged, this, [this] { VScroll1Change(); });
    connect(w_.MusicBox, &BoardWidget::MousePressed, this,
            [this](double x, double y, int button, int buttons) {
                // busy_() is asked afresh on each event, and the mouse gets a snapshot of the view
                // as it is at that moment.
                mouse_.Press(Window(), busy_(), {x, y, button, buttons});
            });
    connect(w_.MusicBox, &BoardWidget::MouseMoved, this, [this](double x, double y, int buttons) {
        mouse_.Move(Window(), busy_(), {x, y, 0, buttons});
    });
    connect(w_.MusicBox, &BoardWidget::MouseReleased, this,
            [this](double x, double y, int button, int buttons) {
                mouse_.Release(Window(), busy_(), {x, y, button, buttons});
            });
    connect(w_.TopBarOverlay, &RulerOverlay::pressed, this,
            [this](double x) { mouse_.RulerPress(Window(), busy_(), x); });
    // The filter lets eventFilter take wheel events before the board widget sees them.
    w_.MusicBox->installEventFilter(this);
    // The first paint turns a repaint deferred by Redraw into a real one. Every paint also makes a
    // released image again, so the widget never paints a surface that was let go.
    connect(w_.MusicBox, &BoardWidget::AboutToPaint, this, [this] {
        if (!shown_) {
            shown_ = true;
            if (redrawPending_) {
                Redraw();
            }
        }
        RestoreImage();
    });
}

ViewWindow BoardController::Window() const {
    return {view_.FirstStep(),   view_.FirstRow(), view_.ViewLastCol(),
            view_.ViewLastRow(), view_.H(),        view_.Cells()};
}

void BoardController::FillSideBar() {
    // The sharp flags are kept for Draw, which needs them on every repaint, not only when the rows
    // change.
    SideBar bar = labels_.FillSideBar(view_);
    rowIsSharp_ = std::move(bar.RowIsSharp);
    // The pixel edge of row 1 sets the label bar's line spacing, so its lines match the board's
    // rows.
    w_.SideBar->SetLineHeight(view_.Cells().Rows.Edge(1));
    w_.SideBar->setText(QString::fromStdString(bar.Text));
}

void BoardController::LayoutRuler() {
    const std::vector<RulerLabel> ruler = tolvane::LayoutRuler(view_);
    QList<QLabel*>& topBar = *w_.TopBar;
    // The label pool only grows: new labels copy palette and font from the first one, so TopBar
    // must hold at least one label. Each is stacked under the overlay so the overlay still gets
    // the presses.
    while (topBar.size() < static_cast<qsizetype>(ruler.size())) {
        auto* label = new QLabel(w_.Client);
        label->setObjectName(QStringLiteral("TopBar_%1").arg(topBar.size()));
        label->setAutoFillBackground(true);
        label->setPalette(topBar.front()->palette());
        label->setFont(topBar.front()->font());
        topBar.append(label);
        label->stackUnder(w_.TopBarOverlay);
    }
    // Surplus labels are hidden, not deleted. For example, 12 labels after zooming out to 8 ruler
    // captions leave labels 8 to 11 hidden for reuse.
    for (qsizetype k = 0; k < topBar.size(); ++k) {
        QLabel* label = topBar[k];
        if (k < static_cast<qsizetype>(ruler.size())) {
            label->setGeometry(ruler[k].Left, RulerTop, RulerLabelWidth, RulerHeight);
            label->setText(QString::fromStdString(ruler[k].Caption));
            label->show();
        } else {
            label->hide();
        }
    }
}

void BoardController::Redraw() {
    // Before the first paint only the request is noted; the AboutToPaint handler draws it once.
    if (!shown_) {
        redrawPending_ = true;
        return;
    }
    redrawPending_ = false;
    Draw();
    ++redraws_;
    // Whatever redrew the board during play (a scroll, a resize, the alpha option, a track hidden
    // after Stop), the column saved under the cursor may no longer match it and must not be put
    // back.
    view_.MarkBoardDirty();
    ShowImage();
}

void BoardController::Draw() {
    const BoardMarks marks{edit_.EditTrack, edit_.SelStart, edit_.SelEnd, edit_.InsertPos,
                           edit_.Hidden};
    surface_.DrawBoard(document_.Current(), view_, rowIsSharp_, marks, useAlpha_);
}

void BoardController::ShowImage() {
    w_.MusicBox->update();
    rest_.start();
}

void BoardController::RestoreImage() {
    // Returns at once while the image is held. Otherwise it draws without counting a redraw or
    // calling update(): the paint under way, or the caller's ShowImage, shows the result.
    if (!surface_.Released()) {
        return;
    }
    Draw();
    // The cursor's saved column is gone with the image.
    view_.MarkBoardDirty();
    rest_.start();
}

void BoardController::Rest() {
    // A gesture keeps the image for its previews, so the rest waits another full interval instead
    // of letting the image go.
    if (GestureUnderWay()) {
        rest_.start();
        return;
    }
    surface_.Release();
}

void BoardController::FitTo(int innerWidth, int innerHeight) {
    view_.FitToInnerSize(innerWidth, innerHeight);
    ApplyView();
}

void BoardController::ApplyView() {
    const int W = view_.W();
    const int H = view_.H();
    // The surface is resized first, at the widget's device pixel ratio, so the layout, side bar
    // and redraw below all work on the new size. The bars are set quietly, so no Change processing
    // runs in between.
    surface_.Resize(W, H, w_.MusicBox->devicePixelRatioF());
    const BoardLayout layout = LayoutAroundBoard(W, H);
    w_.MusicBox->setGeometry(ToQRect(layout.MusicBox));
    w_.TopBarOverlay->setGeometry(ToQRect(layout.TopBarOverlay));
    w_.Shape1->setGeometry(ToQRect(layout.Shape1));
    w_.Shape2->setGeometry(ToQRect(layout.Shape2));
    w_.SideBar->setGeometry(ToQRect(layout.SideBar));
    w_.HScroll1->setGeometry(ToQRect(layout.HScroll1));
    w_.VScroll1->setGeometry(ToQRect(layout.VScroll1));
    ApplyScrollBars();
    FillSideBar();
    LayoutRuler();
    view_.MarkBoardDirty();
    Redraw();
}

void BoardController::ActualSize() {
    // A default CellGrid asks for the unzoomed cell sizes, anchored as the zoom keys are.
    Zoom({}, KeyAnchorX(), 0);
}

void BoardController::WholeSong() {
    if (mouse_.MouseIsDown) {
        return;
    }
    // With no used steps, for instance an empty song or every track hidden, the zoom covers steps
    // 0 to LastGridStep. Unlike Zoom, this applies even when the zoom comes out unchanged.
    const std::optional<UsedSteps> used = FindUsedSteps(document_.Current(), edit_.Hidden);
    const UsedSteps steps = used.value_or(UsedSteps{0, LastGridStep});
    view_.ZoomToSteps(steps.First, steps.Last);
    ApplyView();
    emit ZoomChanged();
}

void BoardController::ZoomSteps(int notches, std::optional<double> pointerX) {
    const CellGrid& cells = view_.Cells();
    const CellScale columns = StepThroughZoom(StepWidths, cells.Columns, notches);
    Zoom({columns, cells.Rows}, pointerX.value_or(KeyAnchorX()), 0);
}

void BoardController::ZoomRows(int notches, double pointerY) {
    const CellGrid& cells = view_.Cells();
    const CellScale rows = StepThroughZoom(RowHeights, cells.Rows, notches);
    Zoom({cells.Columns, rows}, 0, pointerY);
}

void BoardController::SetZoom(const CellGrid& cells) {
    view_.Zoom(cells, 0, 0);
    ApplyView();
}

void BoardController::Zoom(const CellGrid& cells, double anchorX, double anchorY) {
    // Nothing is applied or reported when the zoom HeldZoom gives for `cells` is the current one.
    if (mouse_.MouseIsDown || HeldZoom(cells) == view_.Cells()) {
        return;
    }
    view_.Zoom(cells, anchorX, anchorY);
    ApplyView();
    emit ZoomChanged();
}

// The insertion marker's grid line while it is in view, else the board's left edge.
int BoardController::KeyAnchorX() const {
    // For example, InsertPos 40 with FirstStep 32 gives column 8, anchored at that column's edge
    // if column 8 is in view. InsertPos 20 gives -12 and so anchors at 0.
    const int col = edit_.InsertPos - view_.FirstStep();
    return col >= 0 && col <= view_.ViewLastCol() ? view_.Cells().Columns.Edge(col) : 0;
}

void BoardController::ApplyScrollBars() {
    const ScrollBarSettings bars = view_.ScrollBars();
    SetQuietly(w_.HScroll1, bars.Horizontal);
    SetQuietly(w_.VScroll1, bars.Vertical);
}

void BoardController::HScroll1Change(bool scrollByPlayer) {
    const ViewChange change = view_.HScrollChanged(w_.HScroll1->value(), scrollByPlayer);
    // The ruler follows every horizontal move, but the board is repainted only when the view says
    // its drawing changed.
    LayoutRuler();
    if (change.DrawBoard) {
        Redraw();
    }
}

void BoardController::VScroll1Change() {
    view_.VScrollChanged(w_.VScroll1->value());
    FillSideBar();
    Redraw();
}

void BoardController::SetHScroll1Value(int value, bool scrollByPlayer) {
    // An unchanged value runs no Change processing at all, so callers that must repaint do so
    // themselves.
    if (w_.HScroll1->value() == value) {
        return;
    }
    {
        // The block keeps the valueChanged handler from running with scrollByPlayer false. The
        // Change processing then runs once below, with the caller's flag.
        const QSignalBlocker blocker(w_.HScroll1);
        w_.HScroll1->setValue(value);
    }
    HScroll1Change(scrollByPlayer);
}

void BoardController::ShowFromFirstStep() {
    view_.ShowFromFirstStep();
    // The board is redrawn before the bar moves; the bar's Change processing may draw again if the
    // view asks for it.
    Redraw();
    SetHScroll1Value(view_.HScrollBias());
}

void BoardController::ScrollToFirstStepWithoutRedraw() {
    SetHScroll1Value(w_.HScroll1->minimum(), true);
}

void BoardController::ShowInsertionPosition(int insertPos) {
    if (view_.MoveToStartPosition(insertPos)) {
        // The bar follows only when the view actually moved.
        SetHScroll1Value(view_.FirstStep() + view_.HScrollBias());
    }
    Redraw();
}

void BoardController::ShowPlayStart(int insertPos) {
    // The gesture is ended first so the play cursor does not start out held. The dirty mark that
    // Redraw leaves is cleared, but with cursorSaved_ false the first step still puts nothing
    // back. lastPlayStep_ of -1 keeps a first step of 0 or more from counting as a loop.
    mouse_.CancelGesture();
    ShowInsertionPosition(insertPos);
    view_.ClearBoardDirty();
    cursorSaved_ = false;
    cursorHeld_ = false;
    lastPlayStep_ = -1;
}

void BoardController::AdvanceCursor(int playStep) {
    // A gesture on the board during play holds the back buffer for its previews: the cursor stays
    // where it is until the gesture ends, and then starts from a board drawn afresh.
    if (GestureUnderWay()) {
        cursorHeld_ = true;
        return;
    }
    // The first step after a held gesture redraws the board, because previews may have drawn over
    // the saved column.
    if (std::exchange(cursorHeld_, false)) {
        Redraw();
    }
    RestoreImage();
    // The old column goes back only if one was saved in this play, it is still inside the view,
    // and no full redraw has happened since. Otherwise the fresh board already lacks the cursor,
    // and only the flag is set.
    if (cursorCol_ < view_.ViewLastCol() && cursorSaved_ && !view_.BoardDirty()) {
        surface_.PutColumn(cursorCol_);
    } else {
        cursorSaved_ = true;
    }
    view_.ClearBoardDirty();
    // A step lower than the last one, for example 63 then 0, means the loop went back. That step
    // pages on either side, not only past the right edge.
    const bool loopedBack = playStep < lastPlayStep_;
    lastPlayStep_ = playStep;
    const CursorPage page =
        loopedBack ? view_.PageBackToPlayStep(playStep) : view_.PageToPlayStep(playStep);
    cursorCol_ = page.CursorCol;
    if (page.Paged) {
        // After paging, the bar moves as if by the player, the board is redrawn, and the dirty
        // mark is cleared so the next step may put the column back.
        SetHScroll1Value(view_.FirstStep() + view_.HScrollBias(), true);
        Redraw();
        view_.ClearBoardDirty();
    }
    // The clean column is saved before the cursor is drawn over it.
    surface_.GetColumn(cursorCol_);
    surface_.DrawPlayCursor(cursorCol_, useAlpha_);
    ShowImage();
}

void BoardController::SendNoteOn(int track, int row) {
    // The sender is shared, so the track is set before every message.
    sender_.MsgTrack = track;
    sender_.SendNoteOn(row);
}

void BoardController::SendNoteOff(int track, int row) {
    sender_.MsgTrack = track;
    sender_.SendNoteOff(row);
}

void BoardController::SendProgram(int track, int instrument) {
    sender_.MsgTrack = track;
    sender_.SendProgram(instrument);
}

void BoardController::GetRow(int viewRow) {
    // Reading into the buffer needs the image but shows nothing, so no ShowImage follows.
    RestoreImage();
    surface_.GetRow(viewRow);
}

void BoardController::PutRow(int viewRow) {
    RestoreImage();
    surface_.PutRow(viewRow);
    ShowImage();
}

void BoardController::GetBox() {
    RestoreImage();
    surface_.GetBox();
}

void BoardController::PutBox() {
    RestoreImage();
    surface_.PutBox();
    ShowImage();
}

Color BoardController::ColourOf(BoxColour colour) const {
    switch (colour) {
    case BoxColour::Background:
        return BoardBackColor;
    case BoxColour::EditTrack:
        // EditTrack indexes TrackColors directly.
        return TrackColors[static_cast<std::size_t>(edit_.EditTrack)];
    case BoxColour::Selection:
        return SelectionColor;
    }
    // Reached only for a value outside the three enumerators.
    return BoardBackColor;
}

void BoardController::FillBox(int x1, int y1, int x2, int y2, BoxColour colour) {
    RestoreImage();
    surface_.FillBox(x1, y1, x2, y2, ColourOf(colour));
    ShowImage();
}

void BoardController::OutlineBox(int x1, int y1, int x2, int y2, BoxColour colour) {
    RestoreImage();
    surface_.OutlineBox(x1, y1, x2, y2, ColourOf(colour));
    ShowImage();
}

void BoardController::ChangeSong(std::string_view label, const std::function<void(Song&)>& change) {
    document_.Change(label, change);
}

void BoardController::ChangeSongMerging(std::string_view label, std::string_view mergeKey,
                                        const std::function<void(Song&)>& change) {
    document_.ChangeMerging(label, mergeKey, change);
}

// A note at the default velocity shows its instrument alone, as before notes had velocities.
void BoardController::SetInstLabel(std::optional<int> instrument, int velocity) {
    // With no instrument the empty text clears the label.
    QString text;
    if (instrument) {
        text = QString::fromStdString(InstrumentCatalogue::ItemText(*instrument));
        // For example, instrument 5 at velocity 100 shows the catalogue text for 5 followed by ",
        // velocity 100".
        if (velocity != DefaultVelocity) {
            text += QStringLiteral(", velocity %1").arg(velocity);
        }
    }
    w_.InstLabel->setText(text);
}

void BoardController::SetPointer(PointerShape shape) {
    // Every shape except Crosshair falls back to the arrow.
    w_.MusicBox->SetPointer(shape == PointerShape::Crosshair ? BoardPointer::Crosshair
                                                             : BoardPointer::Arrow);
}

// The wheel moves the scroll bars, whose Change processing moves the view, also during play.
bool BoardController::eventFilter(QObject* watched, QEvent* event) {
    if (watched != w_.MusicBox || event->type() != QEvent::Wheel) {
        return QObject::eventFilter(watched, event);
    }
    const auto* wheel = static_cast<QWheelEvent*>(event);
    event->accept();
    // Alt is tested before Ctrl, so Alt with Ctrl turns velocity, not zoom.
    if (wheel->modifiers().testFlag(Qt::AltModifier)) {
        TurnVelocity(*wheel);
        return true;
    }
    if (wheel->modifiers().testFlag(Qt::ControlModifier)) {
        const ZoomTurn turn = wheelZoom_.Turn(wheel->angleDelta().x(), wheel->angleDelta().y(),
                                              wheel->modifiers().testFlag(Qt::ShiftModifier));
        // One turn may zoom both axes; columns anchor at the pointer's x, rows at its y.
        if (turn.Steps != 0) {
            ZoomSteps(turn.Steps, wheel->position().x());
        }
        if (turn.Rows != 0) {
            ZoomRows(turn.Rows, wheel->position().y());
        }
        return true;
    }
    const WheelMove move = wheel_.Turn(wheel->angleDelta().x(), wheel->angleDelta().y(),
                                       wheel->modifiers().testFlag(Qt::ShiftModifier),
                                       wheel->modifiers().testFlag(Qt::ControlModifier));
    if (move.Rows != 0) {
        // These setters are not blocked: valueChanged runs VScroll1Change or HScroll1Change, and
        // QScrollBar clamps the sum to its range.
        w_.VScroll1->setValue(w_.VScroll1->value() + move.Rows);
    }
    if (move.Steps != 0) {
        w_.HScroll1->setValue(w_.HScroll1->value() + move.Steps);
    }
    return true;
}

// The system may give a wheel turned with Alt as a horizontal one; either way counts.
void BoardController::TurnVelocity(const QWheelEvent& wheel) {
    const QPoint delta = wheel.angleDelta();
    // Parts of a notch are carried over between events. If UnitsPerNotch were 120, two deltas of
    // 60 would give 0 notches and then 1. Division truncates toward zero, so -150 would give -1
    // notch and keep -30.
    velocityWheelRest_ += delta.y() != 0 ? delta.y() : delta.x();
    const int notches = velocityWheelRest_ / WheelScroll::UnitsPerNotch;
    velocityWheelRest_ -= notches * WheelScroll::UnitsPerNotch;
    const int perNotch = wheel.modifiers().testFlag(Qt::ShiftModifier) ? 1 : 8;
    // The mouse editor is called even when notches is 0, with a change of 0.
    mouse_.VelocityWheel(Window(), busy_(), wheel.position().x(), notches * perNotch);
}

} // namespace tolvane
