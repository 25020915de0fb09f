// The part of the program that plays and renders without a window: --play through a MIDI output,
// --export-audio through the built-in synthesizer into a sound file, --list-devices.
// It is loaded by the program's entry only for these commands, so the other headless commands
// never map the synthesizer's or the MIDI system's libraries.

#include "audio/audio_export_command.h"
#include "files/project_file.h"
#include "files/temporary_copies.h"
#include "midi/jack_server.h"
#include "midi/midi_output.h"
#include "midi/synth_settings.h"
#include "midi/system_midi_input.h"
#include "midi/system_port_factory.h"
#include "playback/play_arguments.h"
#include "playback/play_song_to_end.h"
#include "shell/program_usage.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace {

std::string MidiLogPath() {
    const char* path = std::getenv("TOLVANE_MIDI_LOG");
    return path != nullptr ? path : "";
}

std::atomic<bool> stopRequested{false};
std::atomic<bool> outputLost{false};

extern "C" void RequestStop(int) {
    stopRequested = true;
}

int PlayCommand(const tolvane::PlayArguments& arguments) {
    const std::string& songPath = arguments.SongPath;
    const int device = arguments.Device;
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
    // A JACK server that stops ends play as Ctrl+C does; what can still be sent is. Told from the
    // open on: the server may stop while the soundfont loads.
    output.SetLostHandler([](int, const std::string&) {
        outputLost = true;
        stopRequested = true;
    });
    // Ctrl+C, a polite kill, the terminal closing, Ctrl+\: every note ends before the program does,
    // from before the open, since the synthesizer's JACK ports show before its soundfont is loaded.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        std::signal(signal, RequestStop);
    }
    const int rc = output.Open(device - 1);
    if (rc != 0) {
        std::cerr << "tolvane-corlune: Couldn't open midi out, rc = " << rc << " ("
                  << output.LastError() << ")\n";
        return 3;
    }
    output.WaitUntilReady();
    tolvane::Song song = *loaded.song;
    song.Swing = arguments.Swing.value_or(song.Swing);
    tolvane::PlaySongToEnd(song, output, stopRequested, arguments.Loop,
                           {arguments.Metronome, false});
    output.SetLostHandler(nullptr);
    output.Close();
    if (outputLost) {
        std::cerr << "tolvane-corlune: " << tolvane::JackWatch::GoneMessage << '\n';
        return 3;
    }
    return 0;
}

// The outputs numbered as --device takes them, then the inputs.
int ListDevices() {
    const tolvane::SystemPortFactory ports(tolvane::SynthSettings::FromEnvironment());
    std::cout << "output 0: MIDI Mapper (the built-in synthesizer)\n";
    for (int device = 0; device < ports.DeviceCount(); ++device) {
        std::cout << "output " << device + 1 << ": " << ports.DeviceName(device) << '\n';
    }
    tolvane::SystemMidiInput input;
    for (const std::string& name : input.PortNames()) {
        std::cout << "input: " << name << '\n';
    }
    return 0;
}

} // namespace

// argv[1] is the command: "--play", "--export-audio" or "--list-devices".
extern "C" __attribute__((visibility("default"))) int tolvane_sound_main(int argc, char* argv[]) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.front() == "--list-devices") {
        if (arguments.size() != 1) {
            std::fputs(tolvane::ProgramUsage, stderr);
            return 2;
        }
        return ListDevices();
    }
    if (arguments.front() == "--export-audio") {
        tolvane::RemoveTemporaryCopiesOnTerminationSignals();
        return tolvane::RunAudioExportCommand({arguments.begin() + 1, arguments.end()}, std::cout,
                                              std::cerr);
    }
    const tolvane::ParsedPlayArguments parsed =
        tolvane::ParsePlayArguments(std::span(arguments).subspan(1));
    if (parsed.ShowUsage) {
        std::fputs(tolvane::ProgramUsage, stderr);
        return 2;
    }
    if (!parsed.Arguments) {
        std::fprintf(stderr, "tolvane-corlune: %s\n", parsed.Error.c_str());
        return 2;
    }
    return PlayCommand(*parsed.Arguments);
}
