#include "shell/board_controller.h"

#include "board/board_colors.h"
#include "board/board_marks.h"
#include "board/board_widget.h"
#include "board/ruler_label.h"
#include "shell/row_label_bar.h"
#include "shell/ruler_overlay.h"
#include "shell/shape_widget.h"

#include <QComboBox>
#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>

namespace tolvane {

namespace {

constexpr int BoardLeft = 40;
constexpr int BoardTop = 136;
constexpr int RulerTop = 120;
constexpr int RulerLabelWidth = 33;
constexpr int RulerHeight = 17;

// Sets a bar's range and value without running its Change processing: the caller brings the
// view up to date itself.
void SetQuietly(QScrollBar* bar, const ScrollBarRange& range) {
    const QSignalBlocker blocker(bar);
    bar->setRange(range.Min, range.Max);
    bar->setPageStep(range.LargeChange);
    bar->setSingleStep(1);
    bar->setValue(range.Value);
}

} // namespace

BoardController::BoardController(Song& song, EditState& edit, ChannelSender& sender,
                                 QObject* parent)
    : QObject(parent), mouse(song, edit, *this), song_(song), edit_(edit), sender_(sender) {}

ViewWindow BoardController::Window() const {
    return {view.FirstStep, view.FirstRow, view.ViewLastCol, view.ViewLastRow, view.H()};
}

void BoardController::FillSideBar() {
    SideBar bar = labels.FillSideBar(view);
    RowIsSharp = std::move(bar.RowIsSharp);
    w_.SideBar->setText(QString::fromStdString(bar.Text));
}

void BoardController::LayoutRuler() {
    const std::vector<RulerLabel> ruler = tolvane::LayoutRuler(view);
    QList<QLabel*>& topBar = *w_.TopBar;
    while (topBar.size() < static_cast<qsizetype>(ruler.size())) {
        auto* label = new QLabel(w_.Client);
        label->setObjectName(QStringLiteral("TopBar_%1").arg(topBar.size()));
        label->setAutoFillBackground(true);
        label->setPalette(topBar.front()->palette());
        label->setFont(topBar.front()->font());
        topBar.append(label);
        label->stackUnder(w_.TopBarOverlay);
    }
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

void BoardController::DrawBoard() {
    const BoardMarks marks{edit_.EditTrack, edit_.SelStart, edit_.SelEnd, edit_.InsertPos,
                           edit_.Hidden};
    surface.DrawBoard(song_, view, RowIsSharp, marks, UseAlpha);
    // Whatever redrew the board during play (a scroll, a resize, the alpha option, a track hidden
    // after Stop), the column saved under the cursor may no longer match it and must not be put
    // back.
    view.BoardDirty = true;
    ShowImage();
}

void BoardController::ShowImage() {
    w_.MusicBox->update();
}

void BoardController::FitTo(int innerWidth, int innerHeight) {
    view.FitToInnerSize(innerWidth, innerHeight);
    const int W = view.W();
    const int H = view.H();
    surface.Resize(W, H, w_.MusicBox->devicePixelRatioF());
    w_.MusicBox->setGeometry(BoardLeft, BoardTop, W, H);
    w_.TopBarOverlay->setGeometry(BoardLeft, RulerTop, W - 1, RulerHeight);
    w_.Shape1->setGeometry(8, BoardTop, W + 34, H + 2);
    w_.Shape2->setGeometry(BoardLeft, RulerTop, W + 20, RulerHeight);
    w_.SideBar->setGeometry(8, BoardTop, 33, H + 20);
    w_.HScroll1->setGeometry(BoardLeft, H + 139, W + 2, 17);
    w_.VScroll1->setGeometry(W + 43, BoardTop, 17, H);
    ApplyScrollBars();
    FillSideBar();
    LayoutRuler();
    view.BoardDirty = true;
    DrawBoard();
}

void BoardController::ApplyScrollBars() {
    const ScrollBarSettings bars = view.ScrollBars();
    SetQuietly(w_.HScroll1, bars.Horizontal);
    SetQuietly(w_.VScroll1, bars.Vertical);
}

void BoardController::HScroll1Change() {
    const ViewChange change = view.HScrollChanged(w_.HScroll1->value());
    LayoutRuler();
    if (change.DrawBoard) {
        DrawBoard();
    }
}

void BoardController::VScroll1Change() {
    view.VScrollChanged(w_.VScroll1->value());
    FillSideBar();
    DrawBoard();
}

void BoardController::SetHScroll1Value(int value) {
    if (w_.HScroll1->value() == value) {
        return;
    }
    {
        const QSignalBlocker blocker(w_.HScroll1);
        w_.HScroll1->setValue(value);
    }
    HScroll1Change();
}

void BoardController::AdvanceCursor(int playStep) {
    if (CursorCol < view.ViewLastCol && CursorSaved && !view.BoardDirty) {
        surface.PutColumn(CursorCol);
    } else {
        CursorSaved = true;
    }
    view.BoardDirty = false;
    const CursorPage page = view.PageToPlayStep(playStep);
    CursorCol = page.CursorCol;
    if (page.Paged) {
        view.ScrollByPlayer = true;
        SetHScroll1Value(view.FirstStep + view.HScrollBias);
        view.ScrollByPlayer = false;
        DrawBoard();
        view.BoardDirty = false;
    }
    surface.GetColumn(CursorCol);
    surface.DrawPlayCursor(CursorCol, UseAlpha);
    ShowImage();
}

void BoardController::SendNoteOn(int track, int row) {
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
    surface.GetRow(viewRow);
}

void BoardController::PutRow(int viewRow) {
    surface.PutRow(viewRow);
    ShowImage();
}

void BoardController::GetBox() {
    surface.GetBox();
}

void BoardController::PutBox() {
    surface.PutBox();
    ShowImage();
}

Color BoardController::ColourOf(BoxColour colour) const {
    switch (colour) {
    case BoxColour::Background:
        return BoardBackColor;
    case BoxColour::EditTrack:
        return TrackColors[static_cast<std::size_t>(edit_.EditTrack)];
    case BoxColour::Selection:
        return SelectionColor;
    }
    return BoardBackColor;
}

void BoardController::FillBox(int x1, int y1, int x2, int y2, BoxColour colour) {
    surface.FillBox(x1, y1, x2, y2, ColourOf(colour));
    ShowImage();
}

void BoardController::OutlineBox(int x1, int y1, int x2, int y2, BoxColour colour) {
    surface.OutlineBox(x1, y1, x2, y2, ColourOf(colour));
    ShowImage();
}

void BoardController::SetInstLabel(std::optional<int> instrument) {
    const bool listed = instrument && *instrument >= 0 && *instrument < w_.Combo1->count();
    w_.InstLabel->setText(listed ? w_.Combo1->itemText(*instrument) : QString());
}

void BoardController::SetPointer(PointerShape shape) {
    w_.MusicBox->SetPointer(shape == PointerShape::Crosshair ? BoardPointer::Crosshair
                                                             : BoardPointer::Arrow);
}

} // namespace tolvane
