#include "shell/form1.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>

namespace {

const char* const Usage = "Usage: tolvane-corlune [OPTION] [SONG.mia]\n"
                          "A step sequencer for General MIDI sound sources.\n"
                          "\n"
                          "  SONG.mia        open this project at start-up\n"
                          "  --help          print this text and exit\n"
                          "  --version       print the version and exit\n";

} // namespace

int main(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(Usage, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::puts("Tolvane Corlune Pro 1.20");
            return 0;
        }
    }

    QApplication app(argc, argv);
    tolvane::Form1Options options;
    options.appDir = QCoreApplication::applicationDirPath();
    if (argc > 1) {
        options.commandLinePath = QString::fromLocal8Bit(argv[1]);
    }
    tolvane::Form1 window(options);
    window.showMaximized();
    return app.exec();
}
