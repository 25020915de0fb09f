// The floor of the start-up: a plain Qt window, maximised as the program's window starts, that
// paints its client area in one colour (the board's beat line colour, which the start-up benchmark
// looks for) and ends a moment after its first paint.

#include <QApplication>
#include <QMainWindow>
#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace {

class PlainArea : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), QColor(68, 204, 255));
        if (!painted_) {
            painted_ = true;
            // Long enough for the benchmark to see the pixels on the screen.
            QTimer::singleShot(1000, qApp, &QApplication::quit);
        }
    }

private:
    bool painted_ = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle("Plain window");
    window.setCentralWidget(new PlainArea);
    window.showMaximized();
    return QApplication::exec();
}
