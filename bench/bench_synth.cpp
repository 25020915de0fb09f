// Timing of the built-in synthesizer's sound: plays a click song (a claves note on every second
// step, at 300 beats per minute) through the transport on the real clock into the synthesizer's
// "file" output, and finds the clicks' onsets in the file. Beside it, FluidSynth's own MIDI player
// renders the song's exported MIDI file (`fluidsynth -F`) and its onsets are found the same way.
// For each: how far the onsets lie from the grid (the constant offset taken out), p99 and max,
// the drift from the first clicks to the last, and the spread (the latest less the earliest). The
// same play sent untimed shows what the timed path mends; both also run while two threads keep
// the processor busy.
//
//   bench_synth [--steps N] [--busy-steps N] [--only timed,untimed,player,timed-busy,untimed-busy]

#include "files/midi_export.h"
#include "midi/synth_port.h"
#include "playback/play_clock.h"
#include "playback/tempo.h"
#include "playback/transport.h"
// Header only: the onset finder the tests use.
#include "test_support/onsets.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

namespace tolvane {
namespace {

constexpr int Tempo = 300;
constexpr int Claves = 75 + 93;        // the instrument of percussion key 75
constexpr std::size_t ClickGap = 2000; // frames: one click rings for longer than 45 ms

Song ClickSong(int steps) {
    Song song;
    song.Tempo = Tempo;
    for (int s = 0; s < steps; s += 2) {
        song.NoteGrid[0][s] = StartCell(60);
        song.InstGrid[0][s] = Claves;
    }
    return song;
}

std::string SoundFont() {
    for (const std::string& path : SynthSettings::DefaultSoundFonts()) {
        if (std::filesystem::exists(path)) {
            return path;
        }
    }
    return {};
}

// A private folder for the files of one run, removed at exit.
const std::string& Folder() {
    static const std::string* const folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "bench-synth-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        auto* path = new std::string(pattern); // outlives every static, for the exit handler
        std::atexit([] { std::filesystem::remove_all(Folder()); });
        return path;
    }();
    return *folder;
}

std::string InFolder(const char* name) {
    return (std::filesystem::path(Folder()) / name).string();
}

std::uint32_t Little(const char* bytes, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    }
    return value;
}

// The samples of a stereo WAV file of 16-bit integers or 32-bit floats, interleaved, in -1..1.
std::vector<float> ReadWav(const std::string& path, double& rate) {
    std::ifstream file(path, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    std::vector<float> samples;
    int format = 0;
    int bits = 0;
    int channels = 0;
    for (std::size_t at = 12; at + 8 <= data.size();) {
        const std::string id = data.substr(at, 4);
        const std::size_t size = Little(&data[at + 4], 4);
        const char* body = &data[at + 8];
        if (id == "fmt ") {
            format = static_cast<int>(Little(body, 2));
            channels = static_cast<int>(Little(body + 2, 2));
            rate = Little(body + 4, 4);
            bits = static_cast<int>(Little(body + 14, 2));
            if (format == 0xFFFE && size >= 26) { // extensible: the sub-format's first two bytes
                format = static_cast<int>(Little(body + 24, 2));
            }
        } else if (id == "data" && channels == 2) {
            const std::size_t count = std::min(size, data.size() - at - 8) / (bits / 8);
            samples.resize(count);
            for (std::size_t i = 0; i < count; ++i) {
                if (format == 3 && bits == 32) {
                    std::uint32_t word = Little(body + 4 * i, 4);
                    std::memcpy(&samples[i], &word, 4);
                } else if (format == 1 && bits == 16) {
                    const auto value = static_cast<std::int16_t>(Little(body + 2 * i, 2));
                    samples[i] = static_cast<float>(value) / 32768.0f;
                }
            }
        }
        at += 8 + size + (size & 1);
    }
    return samples;
}

// Hands play's messages to the synthesizer without their due times, as they come.
class Untimed : public ShortMessageSink {
public:
    explicit Untimed(ShortMessageSink& sink) : sink_(sink) {}
    void SendShortMessage(ShortMessage message) override { sink_.SendShortMessage(message); }

private:
    ShortMessageSink& sink_;
};

// Plays the song on the real clock into the synthesizer's file output; returns the file.
std::string PlayIntoFile(const Song& song, bool timed, const char* name) {
    const std::string path = InFolder(name);
    SynthSettings settings;
    settings.SoundFonts = {SoundFont()};
    settings.AudioDriver = "file";
    settings.AudioFile = path;
    SynthPort synth(settings);
    if (synth.Open() != 0 || !synth.WaitUntilLoaded()) {
        std::fprintf(stderr, "the synthesizer did not start: %s\n", synth.LastError().c_str());
        std::exit(1);
    }
    std::mutex mutex;
    std::condition_variable finishedChanged;
    bool finished = false;
    TransportCallbacks callbacks;
    callbacks.Finished = [&](const DrumStates&) {
        std::lock_guard lock(mutex);
        finished = true;
        finishedChanged.notify_all();
    };
    SteadyPlayClock clock;
    Untimed untimed(synth);
    Transport transport(timed ? static_cast<ShortMessageSink&>(synth) : untimed, clock,
                        std::move(callbacks));
    transport.SetTempo(song.Tempo);
    transport.Play(song, {}, 0, {});
    {
        std::unique_lock lock(mutex);
        finishedChanged.wait(lock, [&] { return finished; });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the last click's sound
    synth.Close();
    return path;
}

// FluidSynth's own player renders the exported file as fast as it can.
std::string RenderWithPlayer(const Song& song) {
    const std::string midi = InFolder("song.mid");
    const std::string wav = InFolder("player.wav");
    if (!ExportMidi(midi, song, {})) {
        std::fprintf(stderr, "the export failed\n");
        std::exit(1);
    }
    const std::string command =
        "fluidsynth -ni -q -F '" + wav + "' '" + SoundFont() + "' '" + midi + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "fluidsynth failed: %s\n", command.c_str());
        std::exit(1);
    }
    return wav;
}

double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const auto index =
        static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

double Mean(const std::vector<double>& values, std::size_t from, std::size_t to) {
    return std::accumulate(values.begin() + static_cast<std::ptrdiff_t>(from),
                           values.begin() + static_cast<std::ptrdiff_t>(to), 0.0) /
           static_cast<double>(to - from);
}

struct Figures {
    std::size_t clicks = 0;
    double p99 = 0;
    double max = 0;
    double drift = 0;
    double spread = 0;
};

// The onsets of the clicks in a file against a grid of one click every two steps.
Figures Measure(const std::string& wav, std::size_t clicks) {
    double rate = 0;
    const std::vector<float> samples = ReadWav(wav, rate);
    const std::vector<std::size_t> onsets = FindOnsets(samples, ClickGap);
    if (onsets.size() != clicks || rate <= 0) {
        std::fprintf(stderr, "%s: %zu onsets for %zu clicks\n", wav.c_str(), onsets.size(), clicks);
        std::exit(1);
    }
    const double interval = 2 * std::chrono::duration<double>(StepLength(Tempo)).count();
    std::vector<double> lateMs;
    for (std::size_t i = 0; i < onsets.size(); ++i) {
        lateMs.push_back(
            (static_cast<double>(onsets[i]) / rate - static_cast<double>(i) * interval) * 1000.0);
    }
    const double offset = Percentile(lateMs, 0.5);
    std::vector<double> error;
    for (double& late : lateMs) {
        late -= offset;
        error.push_back(std::abs(late));
    }
    const std::size_t ends = std::min<std::size_t>(20, clicks / 2);
    Figures figures;
    figures.clicks = clicks;
    figures.p99 = Percentile(error, 0.99);
    figures.max = Percentile(error, 1.0);
    figures.drift = Mean(lateMs, clicks - ends, clicks) - Mean(lateMs, 0, ends);
    figures.spread = *std::max_element(lateMs.begin(), lateMs.end()) -
                     *std::min_element(lateMs.begin(), lateMs.end());
    return figures;
}

void Report(const char* name, const Figures& f) {
    std::printf("%-46s clicks %4zu  error ms: p99 %6.3f  max %6.3f  drift %+7.3f  spread %6.3f\n",
                name, f.clicks, f.p99, f.max, f.drift, f.spread);
    std::fflush(stdout);
}

// Threads that keep a core each busy while they run.
class BusyThreads {
public:
    explicit BusyThreads(int count) {
        for (int i = 0; i < count; ++i) {
            threads_.emplace_back([this] {
                double x = 1.0;
                while (running_.load(std::memory_order_relaxed)) {
                    for (int k = 0; k < 1000; ++k) {
                        x = x * 1.0000001 + 1e-9;
                    }
                }
                sink_.store(x);
            });
        }
    }
    ~BusyThreads() {
        running_.store(false);
        for (std::thread& thread : threads_) {
            thread.join();
        }
    }

private:
    std::atomic<bool> running_{true};
    std::atomic<double> sink_{0};
    std::vector<std::thread> threads_;
};

bool Chosen(const std::string& only, const char* key) {
    return only.empty() ||
           ("," + only + ",").find(std::string(",") + key + ",") != std::string::npos;
}

} // namespace
} // namespace tolvane

int main(int argc, char** argv) {
    using namespace tolvane;
    int steps = 1000;
    int busySteps = 400;
    std::string only;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--steps") == 0) {
            steps = std::clamp(std::atoi(argv[i + 1]), 4, StepCount - 1);
        } else if (std::strcmp(argv[i], "--busy-steps") == 0) {
            busySteps = std::clamp(std::atoi(argv[i + 1]), 4, StepCount - 1);
        } else if (std::strcmp(argv[i], "--only") == 0) {
            only = argv[i + 1];
        }
    }
    if (SoundFont().empty()) {
        std::fprintf(stderr, "no General MIDI soundfont installed\n");
        return 1;
    }
    std::printf("%d steps at %d beats per minute, a click every second step (%d steps with two "
                "busy threads); latency of the timed path %lld ms, half a block %.3f ms\n",
                steps, Tempo, busySteps, static_cast<long long>(SynthPort::Latency.count()),
                32000.0 / 44100.0);
    const auto clicksOf = [](int n) { return static_cast<std::size_t>((n + 1) / 2); };
    Figures timed;
    Figures player;
    if (Chosen(only, "timed")) {
        timed = Measure(PlayIntoFile(ClickSong(steps), true, "timed.wav"), clicksOf(steps));
        Report("built-in synthesizer, timed", timed);
    }
    if (Chosen(only, "untimed")) {
        Report("built-in synthesizer, untimed",
               Measure(PlayIntoFile(ClickSong(steps), false, "untimed.wav"), clicksOf(steps)));
    }
    if (Chosen(only, "player")) {
        player = Measure(RenderWithPlayer(ClickSong(steps)), clicksOf(steps));
        Report("FluidSynth's player, exported file", player);
    }
    for (const bool timedPath : {true, false}) {
        if (Chosen(only, timedPath ? "timed-busy" : "untimed-busy")) {
            std::string file;
            {
                BusyThreads busy(2);
                file = PlayIntoFile(ClickSong(busySteps), timedPath,
                                    timedPath ? "timed-busy.wav" : "untimed-busy.wav");
            }
            Report(timedPath ? "built-in synthesizer, timed, 2 busy threads"
                             : "built-in synthesizer, untimed, 2 busy threads",
                   Measure(file, clicksOf(busySteps)));
        }
    }
    if (timed.clicks > 0 && player.clicks > 0) {
        std::printf("ratio timed / player: p99 %.2f x, max %.2f x\n", timed.p99 / player.p99,
                    timed.max / player.max);
    }
    return 0;
}
