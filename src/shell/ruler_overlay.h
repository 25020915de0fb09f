#pragma once

#include <QWidget>

namespace tolvane {

// The transparent strip over the beat ruler: a press anywhere on it, with any button, reports its
// x in pixels from the board's left edge.
class RulerOverlay : public QWidget {
    Q_OBJECT
public:
    explicit RulerOverlay(QWidget* parent);

signals:
    void pressed(double x);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace tolvane
