/*
 * Paints a rectangle, filled or as a one-pixel outline in its colour, and lets mouse presses fall
 * through to the widgets beneath.
 */
#include "shell/shape_widget.h"

#include <QPainter>

namespace tolvane {

ShapeWidget::ShapeWidget(Style style, QColor color, QWidget* parent)
    : QWidget(parent), style_(style), color_(color) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ShapeWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (style_ == Style::Filled) {
        painter.fillRect(rect(), color_);
    } else {
        painter.setPen(color_);
        // Shrunk by one because a one-pixel pen drawn around a 10-pixel rect would reach pixel 10,
        // just outside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

} // namespace tolvane
