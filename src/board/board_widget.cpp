/*
 * Shows the surface's image and turns Qt input into the widget's signals. A repaint emits
 * AboutToPaint, copies the image to the origin and fills with the window colour any exposed area
 * beyond the board. Mouse events pass through ButtonBits; a press or release of any other button
 * emits nothing. Keys are accepted and dropped, and Tab cannot move the focus away.
 */
#include "board/board_widget.h"

#include "board/board_surface.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace tolvane {
namespace {

// Maps Qt's buttons to the signals' bits, e.g. Left and Middle held gives 1 | 4 = 5.
int ButtonBits(Qt::MouseButtons buttons) {
    int bits = 0;
    if (buttons & Qt::LeftButton) {
        bits |= 1;
    }
    if (buttons & Qt::RightButton) {
        bits |= 2;
    }
    if (buttons & Qt::MiddleButton) {
        bits |= 4;
    }
    return bits;
}

} // namespace

BoardWidget::BoardWidget(const BoardSurface& surface, QWidget* parent)
    : QWidget(parent), surface_(surface) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true); // hovering moves arrive without a button held
    // Qt then clears nothing before painting, so paintEvent must cover every exposed pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void BoardWidget::SetPointer(BoardPointer pointer) {
    setCursor(pointer == BoardPointer::Crosshair ? Qt::CrossCursor : Qt::ArrowCursor);
}

QSize BoardWidget::sizeHint() const {
    return {surface_.Width(), surface_.Height()};
}

void BoardWidget::paintEvent(QPaintEvent* event) {
    // Emitted before the image is read, so a directly connected handler can still change it.
    emit AboutToPaint();
    QPainter painter(this);
    const QImage& image = surface_.MusicBox();
    const QRect board(0, 0, surface_.Width(), surface_.Height());
    painter.drawImage(QPoint(0, 0), image);
    // Only while the widget is larger than the board (between a resize and the next drawing).
    const QRegion outside = QRegion(event->rect()).subtracted(board);
    for (const QRect& rect : outside) {
        painter.fillRect(rect, palette().window());
    }
}

void BoardWidget::keyPressEvent(QKeyEvent* event) {
    event->accept();
}

void BoardWidget::keyReleaseEvent(QKeyEvent* event) {
    event->accept();
}

// Returning false keeps the focus here on Tab and Backtab.
bool BoardWidget::focusNextPrevChild(bool) {
    return false;
}

void BoardWidget::mousePressEvent(QMouseEvent* event) {
    // The button that changed; without one of the three, the press is dropped.
    const int button = ButtonBits(event->button());
    if (button == 0) {
        return;
    }
    const QPointF at = event->position();
    emit MousePressed(at.x(), at.y(), button, ButtonBits(event->buttons()));
}

void BoardWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    emit MouseMoved(at.x(), at.y(), ButtonBits(event->buttons()));
}

void BoardWidget::mouseReleaseEvent(QMouseEvent* event) {
    const int button = ButtonBits(event->button());
    if (button == 0) {
        return;
    }
    const QPointF at = event->position();
    emit MouseReleased(at.x(), at.y(), button, ButtonBits(event->buttons()));
}

} // namespace tolvane
