// The floor of the start-up: a plain Qt window, maximised as the program's window starts, that
// paints its client area in one colour (the board's beat line colour, which the start-up benchmark
// looks for) and ends a moment after its first paint: one second, or as many milliseconds as its
// argument says.

#include <QApplication>
#include <QMainWindow>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdlib>

namespace {

class PlainArea : public QWidget {
public:
    explicit PlainArea(int stayMs) : stayMs_(stayMs) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), QColor(68, 204, 255));
        if (!painted_) {
            painted_ = true;
            QTimer::singleShot(stayMs_, qApp, &QApplication::quit);
        }
    }

private:
    int stayMs_;
    bool painted_ = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle("Plain window");
    // Long enough by default for the benchmark to see the pixels on the screen.
    const int stayMs = argc > 1 ? std::atoi(argv[1]) : 1000;
    window.setCentralWidget(new PlainArea(stayMs > 0 ? stayMs : 1000));
    window.showMaximized();
    return QApplication::exec();
}
