// Saving, loading and exporting the densest song (a note start at every step of every track, the
// instrument changing at each), beside the floor of writing and reading the same number of bytes
// in the same folder. Writes are durable like a save: the data is flushed to disk and renamed into
// place, so the floor is what the disk itself costs. Each figure carries "bytes"; the pure
// in-memory parts (formatting, parsing, building the MIDI image) are measured on their own.

#include "files/atomic_file.h"
#include "files/midi_export.h"
#include "files/project_file.h"
#include "test_support/densest_song.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace tolvane {
namespace {

// A private folder for the files of one run, removed at exit.
const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "bench-files-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        std::atexit([] { std::filesystem::remove_all(Folder()); });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

std::string PathOf(const char* name) {
    return (Folder() / name).string();
}

// The floor of a write: the same bytes to a new file, flushed, renamed into place, the folder
// flushed.
void DurableWrite(const std::string& path, const std::string& bytes) {
    const std::string temporary = path + ".new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
        std::perror("write floor");
        std::exit(1);
    }
    const int dir = ::open(Folder().c_str(), O_RDONLY | O_DIRECTORY);
    ::fsync(dir);
    ::close(dir);
}

std::string ReadWhole(const std::string& path) {
    std::string bytes;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[1 << 16];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
            bytes.append(buffer, n);
        }
        std::fclose(file);
    }
    return bytes;
}

const Song& Densest() {
    static const Song song = DensestSong();
    return song;
}

const std::string& ProjectBytes() {
    static const std::string bytes = FormatProject(Densest());
    return bytes;
}

const std::string& MidiBytes() {
    static const std::string bytes = [] {
        const std::vector<std::uint8_t> image = BuildMidiFile(Densest(), {});
        return std::string(image.begin(), image.end());
    }();
    return bytes;
}

void Save(benchmark::State& state) {
    const std::string path = PathOf("densest.mia");
    for (auto _ : state) {
        if (!SaveProject(path, Densest())) {
            state.SkipWithError("save failed");
        }
    }
    state.counters["bytes"] = static_cast<double>(ProjectBytes().size());
}

void SaveFloor(benchmark::State& state) {
    const std::string path = PathOf("floor.mia");
    for (auto _ : state) {
        DurableWrite(path, ProjectBytes());
    }
    state.counters["bytes"] = static_cast<double>(ProjectBytes().size());
}

void Load(benchmark::State& state) {
    const std::string path = PathOf("load.mia");
    DurableWrite(path, ProjectBytes());
    for (auto _ : state) {
        LoadResult loaded = LoadProject(path, DefaultTempo);
        if (!loaded.song || !(*loaded.song == Densest())) {
            state.SkipWithError("load failed");
        }
        benchmark::DoNotOptimize(loaded);
    }
    state.counters["bytes"] = static_cast<double>(ProjectBytes().size());
}

void LoadFloor(benchmark::State& state) {
    const std::string path = PathOf("load.mia");
    DurableWrite(path, ProjectBytes());
    for (auto _ : state) {
        std::string bytes = ReadWhole(path);
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(ProjectBytes().size());
}

void Export(benchmark::State& state) {
    const std::string path = PathOf("densest.mid");
    for (auto _ : state) {
        if (!ExportMidi(path, Densest(), {})) {
            state.SkipWithError("export failed");
        }
    }
    state.counters["bytes"] = static_cast<double>(MidiBytes().size());
}

void ExportFloor(benchmark::State& state) {
    const std::string path = PathOf("floor.mid");
    for (auto _ : state) {
        DurableWrite(path, MidiBytes());
    }
    state.counters["bytes"] = static_cast<double>(MidiBytes().size());
}

void Format(benchmark::State& state) {
    for (auto _ : state) {
        std::string bytes = FormatProject(Densest());
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(ProjectBytes().size());
}

void Parse(benchmark::State& state) {
    for (auto _ : state) {
        LoadResult loaded = ParseProject(ProjectBytes(), DefaultTempo);
        benchmark::DoNotOptimize(loaded);
    }
    state.counters["bytes"] = static_cast<double>(ProjectBytes().size());
}

void BuildImage(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<std::uint8_t> image = BuildMidiFile(Densest(), {});
        benchmark::DoNotOptimize(image);
    }
    state.counters["bytes"] = static_cast<double>(MidiBytes().size());
}

BENCHMARK(Save)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(SaveFloor)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Load)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(LoadFloor)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Export)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(ExportFloor)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Format)->Unit(benchmark::kMicrosecond);
BENCHMARK(Parse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BuildImage)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tolvane

BENCHMARK_MAIN();
