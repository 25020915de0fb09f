#include "audio/audio_export_command.h"
#include "files/export_command.h"
#include "files/file_paths.h"
#include "files/project_file.h"
#include "midi/midi_output.h"
#include "midi/synth_settings.h"
#include "midi/system_port_factory.h"
#include "platform/key_store.h"
#include "playback/play_song_to_end.h"
#include "shell/dialogs.h"
#include "shell/form1.h"
#include "shell/splash_window.h"
#include "shell/termination_signals.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <QStandardPaths>

#include <atomic>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

const char* const Usage =
    "Usage: tolvane-corlune [SONG.mia]\n"
    "       tolvane-corlune --export-midi OUT.mid SONG.mia\n"
    "       tolvane-corlune --export-audio OUT.(wav|flac|ogg) SONG.mia [--rate 44100|48000]\n"
    "       tolvane-corlune --play SONG.mia [--device N]\n"
    "A step sequencer for General MIDI sound sources.\n"
    "\n"
    "  SONG.mia                    open this project in the window\n"
    "  --export-midi OUT.mid SONG  write SONG as a Standard MIDI File, without a window\n"
    "  --export-audio OUT SONG     render SONG through the built-in synthesizer into OUT, a\n"
    "                              .wav, .flac or .ogg file, without a window; --rate 48000\n"
    "                              for 48 kHz instead of 44.1 kHz\n"
    "  --play SONG                 play SONG from its start to its end, without a window;\n"
    "                              Ctrl+C stops it\n"
    "  --device N                  the MIDI device to play on, numbered as in the MIDI Device\n"
    "                              menu: 0 is the built-in synthesizer (MIDI Mapper)\n"
    "  --help                      print this text and exit\n"
    "  --version                   print the version and exit\n"
    "\n"
    "Environment: TOLVANE_SOUNDFONT (soundfont file), TOLVANE_AUDIO_DRIVER (a FluidSynth audio\n"
    "driver: pulseaudio, pipewire, alsa, jack, file), TOLVANE_AUDIO_FILE (the file driver's\n"
    "output), TOLVANE_MIDI_LOG (a file that receives every MIDI message sent).\n";

std::string MidiLogPath() {
    const char* path = std::getenv("TOLVANE_MIDI_LOG");
    return path != nullptr ? path : "";
}

std::atomic<bool> stopRequested{false};

extern "C" void RequestStop(int) {
    stopRequested = true;
}

// A device number as the MIDI Device menu counts them: 0 the built-in synthesizer, k the system's
// output k - 1. Nothing for text that is not a whole number of 0 or more.
std::optional<int> ParseDeviceNumber(const std::string& text) {
    int number = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    if (text.empty() || error != std::errc() || stop != end || number < 0) {
        return std::nullopt;
    }
    return number;
}

int PlayCommand(const std::string& songPath, int device) {
    const tolvane::LoadResult loaded = tolvane::LoadProject(songPath, tolvane::DefaultTempo);
    if (!loaded.song) {
        std::cerr << "tolvane-corlune: cannot read " << songPath << ": " << loaded.error << '\n';
        return 1;
    }
    tolvane::MidiOutput output(
        std::make_unique<tolvane::SystemPortFactory>(tolvane::SynthSettings::FromEnvironment()),
        MidiLogPath());
    if (device > output.DeviceCount()) {
        std::cerr << "tolvane-corlune: there is no MIDI device " << device << "; ";
        if (output.DeviceCount() == 0) {
            std::cerr << "the only one is 0, the built-in synthesizer\n";
        } else {
            std::cerr << "0 is the built-in synthesizer and 1 to " << output.DeviceCount()
                      << " are the system's outputs\n";
        }
        return 3;
    }
    const int rc = output.Open(device - 1);
    if (rc != 0) {
        std::cerr << "tolvane-corlune: Couldn't open midi out, rc = " << rc << " ("
                  << output.LastError() << ")\n";
        return 3;
    }
    output.WaitUntilReady();
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    tolvane::PlaySongToEnd(*loaded.song, output, stopRequested);
    output.Close();
    return 0;
}

int RunWindow(int argc, char* argv[], const std::vector<std::string>& arguments) {
    QApplication app(argc, argv);
    // Settings go to ~/.config/tolvane-corlune, copies of unsaved songs to
    // ~/.local/share/tolvane-corlune.
    QApplication::setApplicationName(QStringLiteral("tolvane-corlune"));

    tolvane::MidiOutput output(
        std::make_unique<tolvane::SystemPortFactory>(tolvane::SynthSettings::FromEnvironment()),
        MidiLogPath());
    tolvane::QtDialogs dialogs(nullptr);
    tolvane::Form1Options options;
    options.output = &output;
    options.dialogs = &dialogs;
    options.appDir = QCoreApplication::applicationDirPath();
    // One folder for the user's files of the program, beside the key store: Qt's own
    // application folder would nest the program's name twice.
    options.configDir = QFileInfo(tolvane::KeyStore::DefaultPath()).absolutePath();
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
    // The restored size stands centred on the screen; the window opens maximized.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect restored = window.frameGeometry();
        restored.moveCenter(screen->availableGeometry().center());
        window.move(restored.topLeft());
    }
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

int main(int argc, char* argv[]) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (!arguments.empty()) {
        const std::string& first = arguments[0];
        if (first == "--help" || first == "-h") {
            std::fputs(Usage, stdout);
            return 0;
        }
        if (first == "--version") {
            std::puts("Tolvane Corlune Pro 1.20");
            return 0;
        }
        if (first == "--export-midi") {
            if (arguments.size() != 3) {
                std::fputs(Usage, stderr);
                return 2;
            }
            return tolvane::RunExportCommand(arguments[1], arguments[2], std::cerr);
        }
        if (first == "--export-audio") {
            return tolvane::RunAudioExportCommand({arguments.begin() + 1, arguments.end()},
                                                  std::cout, std::cerr);
        }
        if (first == "--play") {
            int device = 0;
            if (arguments.size() == 4 && arguments[2] == "--device") {
                const std::optional<int> number = ParseDeviceNumber(arguments[3]);
                if (!number) {
                    std::fprintf(stderr,
                                 "tolvane-corlune: --device wants a device number, 0 or more, "
                                 "not \"%s\"\n",
                                 arguments[3].c_str());
                    return 2;
                }
                device = *number;
            } else if (arguments.size() != 2) {
                std::fputs(Usage, stderr);
                return 2;
            }
            return PlayCommand(arguments[1], device);
        }
        if (first.starts_with("--")) {
            std::fprintf(stderr, "tolvane-corlune: unknown option %s\n\n%s", first.c_str(), Usage);
            return 2;
        }
    }
    return RunWindow(argc, argv, arguments);
}
