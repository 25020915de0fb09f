#pragma once

#include <QWidget>

namespace tolvane {

class BoardSurface;

enum class BoardPointer { Arrow, Crosshair };

// Shows the board's image and forwards the mouse. A repaint only copies the image to the screen;
// the board is drawn by BoardSurface. The widget takes and keeps the keyboard focus (Tab does not
// move it away) and ignores every key.
//
// Mouse signals carry board pixel coordinates (x, y), the button that changed (1 left, 2 right,
// 4 middle; moves carry 0) and the set of buttons held after the event (the same bits). While a
// button is held the moves and the release keep arriving when the pointer leaves the widget.
// Buttons other than these three are not forwarded.
class BoardWidget : public QWidget {
    Q_OBJECT
public:
    explicit BoardWidget(const BoardSurface& surface, QWidget* parent = nullptr);

    void SetPointer(BoardPointer pointer);

    // The board's size in device-independent pixels.
    QSize sizeHint() const override;

signals:
    // A repaint of the widget is about to copy the board's image to the screen.
    void AboutToPaint();
    void MousePressed(double x, double y, int button, int buttons);
    void MouseMoved(double x, double y, int buttons);
    void MouseReleased(double x, double y, int button, int buttons);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const BoardSurface& surface_;
};

} // namespace tolvane
