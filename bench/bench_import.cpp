// MIDI import beside its peers: importing the densest song's export against loading the same song
// as a project, and importing a 1 MB MIDI file of many tracks and controllers against Python's mido
// parsing it and midicsv converting it; and the peak memory of importing 32 MiB of note-ons that
// never end, crowded onto the board so that the most notes wait for their note-offs at once.
// Prints one JSON object of median times in seconds and the peak in bytes; nothing here asserts a
// time.

#include "files/midi_export.h"
#include "files/midi_import.h"
#include "files/project_file.h"
#include "test_support/densest_song.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace tolvane {
namespace {

using Clock = std::chrono::steady_clock;

double MedianSeconds(int runs, const std::function<void()>& run) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        run();
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void Quantity(std::vector<std::uint8_t>& out, std::uint32_t value) {
    AppendVariableLength(out, value);
}

void Big32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// A format 1 file of about 1 MB at 480 ticks per quarter note: a conductor with a tempo change
// every bar, then 16 chunks, one per channel (channel 10 drums), each a sixteenth note at a time
// with a volume, an expression and a pitch bend between every two notes, in running status.
std::vector<std::uint8_t> LargeFile() {
    constexpr int Chunks = 16;
    constexpr int NotesPerChunk = 3450;
    std::vector<std::uint8_t> out = {'M', 'T', 'h', 'd', 0,          0,    0,
                                     6,   0,   1,   0,   Chunks + 1, 0x01, 0xE0};
    const auto chunk = [&out](const std::vector<std::uint8_t>& data) {
        out.insert(out.end(), {'M', 'T', 'r', 'k'});
        Big32(out, static_cast<std::uint32_t>(data.size()));
        out.insert(out.end(), data.begin(), data.end());
    };
    std::vector<std::uint8_t> conductor;
    for (int bar = 0; bar < NotesPerChunk / 16; ++bar) {
        const std::uint32_t micros = 500000 + static_cast<std::uint32_t>(bar % 7) * 1000;
        Quantity(conductor, bar == 0 ? 0 : 1920);
        conductor.insert(conductor.end(),
                         {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(micros >> 16),
                          static_cast<std::uint8_t>(micros >> 8),
                          static_cast<std::uint8_t>(micros)});
    }
    conductor.insert(conductor.end(), {0x00, 0xFF, 0x2F, 0x00});
    chunk(conductor);
    for (int c = 0; c < Chunks; ++c) {
        std::vector<std::uint8_t> data = {0x00, static_cast<std::uint8_t>(0xC0 | c),
                                          static_cast<std::uint8_t>(c * 5)};
        for (int n = 0; n < NotesPerChunk; ++n) {
            const auto key =
                static_cast<std::uint8_t>(c == 9 ? 35 + n % 47 : 36 + (n * 7 + c) % 60);
            const auto bend = static_cast<std::uint8_t>(n % 128);
            data.insert(data.end(), {0x00, static_cast<std::uint8_t>(0x90 | c), key, 100});
            data.insert(data.end(), {0x28, static_cast<std::uint8_t>(0xB0 | c), 7, bend, 0x00, 11,
                                     static_cast<std::uint8_t>(127 - bend)});
            data.insert(data.end(), {0x28, static_cast<std::uint8_t>(0xE0 | c), 0, bend});
            data.insert(data.end(), {0x28, static_cast<std::uint8_t>(0x90 | c), key, 0});
        }
        data.insert(data.end(), {0x00, 0xFF, 0x2F, 0x00});
        chunk(data);
    }
    return out;
}

// A format 0 file of `size` bytes at 32,767 ticks a quarter: note-ons in running status, nine of
// every key of every channel but the tenth at each step, a step after another, none ever ended.
std::vector<std::uint8_t> CrowdedNoteOns(std::size_t size) {
    std::vector<std::uint8_t> data;
    data.reserve(size);
    constexpr int StepTicks = 8192;
    for (int step = 0; data.size() + 16 < size; ++step) {
        for (int channel = 0; channel < 16 && data.size() + 16 < size; ++channel) {
            if (channel == 9) {
                continue;
            }
            for (int note = 0; note < 128 * 9 && data.size() + 16 < size; ++note) {
                if (note == 0 && channel == 0 && step > 0) {
                    data.insert(data.end(), {0x80 | StepTicks >> 7, StepTicks & 0x7F});
                } else {
                    data.push_back(0);
                }
                if (note == 0) {
                    data.push_back(static_cast<std::uint8_t>(0x90 | channel));
                }
                data.insert(data.end(), {static_cast<std::uint8_t>(note / 9), 64});
            }
        }
    }
    data.insert(data.end(), {0x00, 0xFF, 0x2F, 0x00});
    std::vector<std::uint8_t> out = {'M', 'T', 'h', 'd',  0,    0,   0,   6,   0,
                                     0,   0,   1,   0x7F, 0xFF, 'M', 'T', 'r', 'k'};
    Big32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// The peak resident memory, in bytes, and the time of importing `path` in a child process that
// does nothing else.
std::pair<long, double> ImportInAChild(const std::string& path) {
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::_exit(ImportMidiFile(path).song ? 0 : 1);
    }
    int status = 0;
    struct rusage usage {};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return {-1, -1};
    }
    return {usage.ru_maxrss * 1024L, std::chrono::duration<double>(Clock::now() - start).count()};
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// Runs a command with its output thrown away; false when it failed.
bool RunQuietly(const std::vector<std::string>& command, const std::string& out = "/dev/null") {
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const std::string& word : command) {
            argv.push_back(const_cast<char*>(word.c_str()));
        }
        argv.push_back(nullptr);
        if (std::freopen(out.c_str(), "w", stdout) == nullptr) {
            ::_exit(127);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// mido's own time to parse the file, in the interpreter (its start-up not counted): the median of
// `runs`. Negative when mido cannot be run.
double MidoSeconds(const std::string& path, int runs, const std::string& folder) {
    const std::string result = folder + "/mido.txt";
    const std::string script = "import mido, statistics, sys, time\n"
                               "times = []\n"
                               "for _ in range(int(sys.argv[2])):\n"
                               "    start = time.perf_counter()\n"
                               "    mido.MidiFile(sys.argv[1])\n"
                               "    times.append(time.perf_counter() - start)\n"
                               "print(statistics.median(times))\n";
    if (!RunQuietly({"/usr/bin/python3", "-c", script, path, std::to_string(runs)}, result)) {
        return -1;
    }
    double seconds = -1;
    std::ifstream(result) >> seconds;
    return seconds;
}

} // namespace
} // namespace tolvane

int main(int argc, char* argv[]) {
    using namespace tolvane;
    const bool quick = argc > 1 && std::string(argv[1]) == "--quick";
    const int runs = quick ? 5 : 41;
    char pattern[] = "/tmp/bench-import-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string folder = pattern;

    // First, while this process is still small: a child's peak counts the pages it shares with it.
    const std::string crowdedMid = folder + "/crowded.mid";
    const std::size_t crowdedBytes = std::size_t{32} << 20;
    WriteFile(crowdedMid, CrowdedNoteOns(crowdedBytes));
    const auto [crowdedPeak, importCrowded] = ImportInAChild(crowdedMid);
    std::filesystem::remove(crowdedMid);

    const Song densest = DensestSong();
    const std::string densestMid = folder + "/densest.mid";
    const std::string densestMia = folder + "/densest.mia";
    const std::vector<std::uint8_t> densestImage = BuildMidiFile(densest, TrackSet{});
    WriteFile(densestMid, densestImage);
    if (!SaveProject(densestMia, densest)) {
        std::fputs("cannot save the project\n", stderr);
        return 1;
    }
    bool sameSong = true;
    const double importDensest = MedianSeconds(runs, [&] {
        const MidiImportResult imported = ImportMidiFile(densestMid);
        sameSong = sameSong && imported.song && BuildMidiFile(*imported.song, {}) == densestImage;
    });
    const double loadDensest =
        MedianSeconds(runs, [&] { sameSong = sameSong && LoadProject(densestMia, 120).song; });

    const std::string largeMid = folder + "/large.mid";
    const std::vector<std::uint8_t> large = LargeFile();
    WriteFile(largeMid, large);
    int largeNotes = 0;
    const double importLarge = MedianSeconds(runs, [&] {
        const MidiImportResult imported = ImportMidiFile(largeMid);
        largeNotes = imported.report.NotesRead;
    });
    const double midicsvLarge = std::filesystem::exists("/usr/bin/midicsv")
                                    ? MedianSeconds(quick ? 3 : 9,
                                                    [&] {
                                                        RunQuietly({"/usr/bin/midicsv", largeMid});
                                                    })
                                    : -1;
    const double midoLarge = MidoSeconds(largeMid, quick ? 1 : 5, folder);
    std::filesystem::remove_all(folder);

    std::printf("{\"densest_mid_bytes\": %zu, \"densest_mia_bytes\": %zu, "
                "\"import_densest_s\": %.6g, \"load_densest_s\": %.6g, "
                "\"large_bytes\": %zu, \"large_notes\": %d, \"import_large_s\": %.6g, "
                "\"midicsv_large_s\": %.6g, \"mido_large_s\": %.6g, \"crowded_bytes\": %zu, "
                "\"import_crowded_s\": %.6g, \"import_crowded_peak_bytes\": %ld, "
                "\"round_trip\": %s}\n",
                densestImage.size(), FormatProject(densest).size(), importDensest, loadDensest,
                large.size(), largeNotes, importLarge, midicsvLarge, midoLarge, crowdedBytes,
                importCrowded, crowdedPeak, sameSong ? "true" : "false");
    return sameSong && crowdedPeak > 0 ? 0 : 1;
}
