// libFuzzer target for the project reader, through the whole loading path: the bytes are written
// to a file and loaded as a project is (the size and text checks included). Whatever the bytes,
// the reader must not crash and must agree with the reading of the same bytes in memory, and a
// song it accepts must lie inside the encoding, save to a file that reads back as the same song,
// and export to a well-formed MIDI file.
#include "files/atomic_file.h"
#include "files/midi_export.h"
#include "files/project_file.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <unistd.h>

namespace {

using namespace tolvane;

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

void CheckInsideTheEncoding(const Song& song) {
    for (int t = 0; t < TrackCount; ++t) {
        for (int s = 0; s < StepCount; ++s) {
            const Cell cell = song.NoteGrid[t][s];
            Require(cell == EmptyCell || HoldsNote(cell), "cell outside the encoding");
            Require(IsInstrument(song.InstGrid[t][s]), "grid instrument outside the list");
        }
        Require(IsInstrument(song.TrackInst[t]), "track instrument outside the list");
    }
    Require(song.Tempo >= MinTempo && song.Tempo <= MaxTempo, "tempo outside its range");
    Require(IsSwing(song.Swing), "swing outside its range");
}

// Saving writes each track up to its last note cell, so instruments stored at empty cells after
// it are not kept; everything else must come back.
Song AsSaved(Song song) {
    for (int t = 0; t < TrackCount; ++t) {
        int last = LastGridStep;
        while (last > 0 && song.NoteGrid[t][last] < 0) {
            --last;
        }
        for (int s = last + 1; s < StepCount; ++s) {
            song.InstGrid[t][s] = 0;
        }
    }
    return song;
}

void CheckMidiChunks(const std::vector<std::uint8_t>& file) {
    std::size_t at = 0;
    int chunks = 0;
    while (at + 8 <= file.size()) {
        const std::size_t length = std::size_t{file[at + 4]} << 24 |
                                   std::size_t{file[at + 5]} << 16 |
                                   std::size_t{file[at + 6]} << 8 | file[at + 7];
        at += 8 + length;
        ++chunks;
    }
    Require(at == file.size() && chunks == 10, "chunk lengths do not add up");
    for (std::size_t i = file.size() - 3; i < file.size(); ++i) {
        Require(file[i] == std::uint8_t("\xFF\x2F\x00"[i - (file.size() - 3)]),
                "the file does not end with End of Track");
    }
}

} // namespace

// One scratch file for the whole run, in the temporary folder.
const std::string& ScratchFile() {
    static const std::string path = [] {
        char name[] = "/tmp/project-fuzz-XXXXXX";
        const int fd = ::mkstemp(name);
        Require(fd >= 0, "no scratch file");
        ::close(fd);
        return std::string(name);
    }();
    return path;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Require(static_cast<bool>(WriteFileAtomically(ScratchFile(), text)), "the scratch file");
    const LoadResult first = LoadProject(ScratchFile(), DefaultTempo);
    const LoadResult inMemory = ParseProject(text, DefaultTempo);
    Require(first.song.has_value() == inMemory.song.has_value() || size > (1u << 20),
            "the file and the same bytes in memory read differently");
    if (!first.song) {
        Require(!first.error.empty(), "a refusal without a reason");
        return 0;
    }
    const Song& song = *first.song;
    CheckInsideTheEncoding(song);

    const LoadResult again = ParseProject(FormatProject(song), 33);
    Require(again.song.has_value() && again.hadTempo, "a saved song is refused");
    Require(*again.song == AsSaved(song), "a saved song reads back differently");

    const TrackSet hidden(size > 0 ? data[0] : 0u);
    CheckMidiChunks(BuildMidiFile(song, hidden));
    return 0;
}
