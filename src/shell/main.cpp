#include "shell/form1.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    tolvane::Form1 window;
    window.showMaximized();
    return app.exec();
}
