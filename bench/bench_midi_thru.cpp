// MIDI in to sound out through JACK: a meter client of its own plays a note into the program's
// JACK MIDI input; the input's receiver sends it straight on, as the window's thru does, to the
// program's JACK MIDI output and to the built-in synthesizer playing through JACK. The meter
// reads both back (the output's MIDI and the synthesizer's audio) and prints how many frames
// after the note's sending each arrived.
//
// Needs a running JACK server (JACK_DEFAULT_SERVER names it); bench_midi_thru.py starts one of
// its own with the dummy backend and runs this.

#include "midi/jack_midi_port.h"
#include "midi/jack_server.h"
#include "midi/synth_port.h"
#include "midi/system_midi_input.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace tolvane;

// What the meter's process callback sees; the main thread reads a finished round.
struct Meter {
    jack_client_t* client = nullptr;
    jack_port_t* out = nullptr;
    jack_port_t* midiIn = nullptr;
    jack_port_t* audioIn = nullptr;
    std::atomic<bool> send{false};
    std::atomic<bool> done{false};
    jack_nframes_t sentAt = 0;
    std::atomic<long> midiFrames{-1};
    std::atomic<long> audioFrames{-1};
    bool waiting = false;
};

constexpr unsigned char Key = 37;    // a side stick: short, no tail into the next round
constexpr float Threshold = 1.0e-4f; // far above the silence between rounds

int Process(jack_nframes_t frames, void* data) {
    auto& meter = *static_cast<Meter*>(data);
    const jack_nframes_t start = jack_last_frame_time(meter.client);
    void* out = jack_port_get_buffer(meter.out, frames);
    jack_midi_clear_buffer(out);
    if (meter.send.exchange(false)) {
        const unsigned char on[3] = {0x99, Key, 120};
        jack_midi_event_write(out, 0, on, 3);
        meter.sentAt = start;
        meter.waiting = true;
    }
    if (!meter.waiting) {
        return 0;
    }
    void* in = jack_port_get_buffer(meter.midiIn, frames);
    const jack_nframes_t count = jack_midi_get_event_count(in);
    for (jack_nframes_t i = 0; i < count && meter.midiFrames < 0; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, in, i) == 0 && event.size == 3 && event.buffer[0] == 0x99 &&
            event.buffer[1] == Key) {
            meter.midiFrames = static_cast<long>(start + event.time - meter.sentAt);
        }
    }
    const auto* audio = static_cast<const float*>(jack_port_get_buffer(meter.audioIn, frames));
    for (jack_nframes_t i = 0; i < frames && meter.audioFrames < 0; ++i) {
        if (std::fabs(audio[i]) > Threshold) {
            meter.audioFrames = static_cast<long>(start + i - meter.sentAt);
        }
    }
    if (meter.midiFrames >= 0 && meter.audioFrames >= 0) {
        meter.waiting = false;
        meter.done = true;
    }
    return 0;
}

void Connect(jack_client_t* client, const std::string& from, const std::string& to) {
    if (jack_connect(client, from.c_str(), to.c_str()) != 0) {
        std::fprintf(stderr, "cannot connect %s to %s\n", from.c_str(), to.c_str());
        std::exit(1);
    }
}

void Summary(const char* what, std::vector<long> frames, double rate, long period) {
    std::sort(frames.begin(), frames.end());
    const auto ms = [rate](long f) { return 1000.0 * static_cast<double>(f) / rate; };
    std::printf(
        "%-28s min %5ld  median %5ld  max %5ld frames  (%.2f / %.2f / %.2f ms; period %ld)\n", what,
        frames.front(), frames[frames.size() / 2], frames.back(), ms(frames.front()),
        ms(frames[frames.size() / 2]), ms(frames.back()), period);
}

} // namespace

int main(int argc, char* argv[]) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 20;
    Meter meter;
    meter.client = jack_client_open("Meter", JackNoStartServer, nullptr);
    if (meter.client == nullptr) {
        std::fprintf(stderr, "no JACK server runs (JACK_DEFAULT_SERVER)\n");
        return 1;
    }
    meter.out =
        jack_port_register(meter.client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    meter.midiIn =
        jack_port_register(meter.client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    meter.audioIn =
        jack_port_register(meter.client, "audio", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(meter.client, Process, &meter);
    jack_activate(meter.client);

    SynthSettings settings;
    settings.SoundFonts = SynthSettings::DefaultSoundFonts();
    SynthPort synth(settings);
    JackMidiPort midiOut;
    if (synth.Open() != 0 || !synth.WaitUntilLoaded() || midiOut.Open() != 0) {
        std::fprintf(stderr, "the synthesizer or the JACK output did not open: %s %s\n",
                     synth.LastError().c_str(), midiOut.LastError().c_str());
        return 1;
    }
    SystemMidiInput input;
    const std::vector<std::string> names = input.PortNames();
    const auto at = std::find(names.begin(), names.end(), "Meter:out (JACK)");
    if (at == names.end() ||
        !input.Open(static_cast<int>(at - names.begin()), [&](ShortMessage message) {
            midiOut.SendShortMessage(message); // the thru, as the window's hub does it
            synth.SendShortMessage(message);
        })) {
        std::fprintf(stderr, "the meter's port is not among the inputs\n");
        return 1;
    }
    // Both run here at once, so JACK renames the second of the two clients named after the
    // program (the window never opens both): their ports are found by type.
    const std::string program = std::string(JackClientName) + ".*:";
    const char** midi =
        jack_get_ports(meter.client, program.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput);
    const char** audio =
        jack_get_ports(meter.client, program.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
    if (midi == nullptr || midi[0] == nullptr || audio == nullptr || audio[0] == nullptr) {
        std::fprintf(stderr, "the program's JACK MIDI or audio output is missing\n");
        return 1;
    }
    Connect(meter.client, midi[0], "Meter:in");
    Connect(meter.client, audio[0], "Meter:audio");
    jack_free(midi);
    jack_free(audio);

    std::vector<long> midiFrames;
    std::vector<long> sound;
    for (int round = 0; round < rounds; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(400)); // the last sound dies away
        meter.midiFrames = -1;
        meter.audioFrames = -1;
        meter.done = false;
        meter.send = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (meter.done) {
            midiFrames.push_back(meter.midiFrames);
            sound.push_back(meter.audioFrames);
        }
        synth.SendShortMessage(NoteOffMessage(9, Key));
    }
    if (midiFrames.empty()) {
        std::fprintf(stderr, "no round came back\n");
        return 1;
    }
    const double rate = jack_get_sample_rate(meter.client);
    const long period = static_cast<long>(jack_get_buffer_size(meter.client));
    std::printf("%zu of %d rounds at %.0f Hz\n", midiFrames.size(), rounds, rate);
    Summary("MIDI in to JACK MIDI out", midiFrames, rate, period);
    Summary("MIDI in to synthesizer audio", sound, rate, period);
    input.Close();
    jack_client_close(meter.client);
    return 0;
}
