/*
 * Emits pressed with the x of any mouse press on this unpainted strip, then accepts the press.
 */
#include "shell/ruler_overlay.h"

#include <QMouseEvent>

namespace tolvane {

RulerOverlay::RulerOverlay(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_NoSystemBackground);
}

void RulerOverlay::mousePressEvent(QMouseEvent* event) {
    emit pressed(event->position().x());
    event->accept();
}

} // namespace tolvane
