// The window of the program: loaded by the program's entry when no headless command is given.

#include "files/file_paths.h"
#include "midi/midi_output.h"
#include "midi/synth_settings.h"
#include "midi/system_midi_input.h"
#include "midi/system_port_factory.h"
#include "platform/key_store.h"
#include "platform/options_store.h"
#include "shell/dialogs.h"
#include "shell/form1.h"
#include "shell/splash_window.h"
#include "shell/termination_signals.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <QStandardPaths>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string MidiLogPath() {
    const char* path = std::getenv("TOLVANE_MIDI_LOG");
    return path != nullptr ? path : "";
}

// The restored size stands centred on the screen; the window opens maximized.
void CentreOnScreen(QWidget& window) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect restored = window.frameGeometry();
        restored.moveCenter(screen->availableGeometry().center());
        window.move(restored.topLeft());
    }
}

int RunWindow(int argc, char* argv[], const std::vector<std::string>& arguments) {
    QApplication app(argc, argv);
    // Settings go to ~/.config/tolvane-corlune, copies of unsaved songs to
    // ~/.local/share/tolvane-corlune.
    QApplication::setApplicationName(QStringLiteral("tolvane-corlune"));

    tolvane::MidiOutput output(
        std::make_unique<tolvane::SystemPortFactory>(tolvane::SynthSettings::FromEnvironment()),
        MidiLogPath());
    tolvane::SystemMidiInput input;
    tolvane::QtDialogs dialogs(nullptr);
    tolvane::Form1Options options;
    options.output = &output;
    options.input = &input;
    options.dialogs = &dialogs;
    options.appDir = QCoreApplication::applicationDirPath();
    // One folder for the user's files of the program, beside the key store: Qt's own
    // application folder would nest the program's name twice.
    options.configDir = QFileInfo(tolvane::KeyStore::DefaultPath()).absolutePath();
    tolvane::OptionsStore remembered = tolvane::OptionsStore::InFolder(options.configDir);
    dialogs.SetOptions(&remembered);
    options.keyStorePath = tolvane::KeyStore::DefaultPath();
    options.dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (const auto path = tolvane::ProjectPathArgument(arguments)) {
        options.commandLinePath = QString::fromLocal8Bit(path->c_str());
    }
    // Ctrl+C in the terminal, or a polite kill, ends the program the way closing the window does:
    // what sounds is switched off and the device is closed. A signal may be handled before the
    // event loop runs, while the window is made or shown (or a start-up message waits for its
    // OK); the program then ends as soon as it can.
    tolvane::Form1* mainWindow = nullptr;
    bool terminated = false;
    const tolvane::TerminationSignals termination([&mainWindow, &terminated](int) {
        terminated = true;
        if (mainWindow != nullptr) {
            mainWindow->close();
        } else {
            QCoreApplication::exit(0);
        }
    });
    tolvane::Form1 window(options);
    mainWindow = &window;
    if (terminated) {
        return 0;
    }
    dialogs.SetParent(&window);
    CentreOnScreen(window);
    window.showMaximized();
    tolvane::ShowSplashBriefly([&window] {
        window.raise();
        window.activateWindow();
    });
    if (terminated) {
        return 0;
    }
    return QApplication::exec();
}

} // namespace

extern "C" __attribute__((visibility("default"))) int tolvane_window_main(int argc, char* argv[]) {
    return RunWindow(argc, argv, std::vector<std::string>(argv + 1, argv + argc));
}
