// libFuzzer target for the MIDI file reader and the import. Whatever the bytes, neither may crash,
// a refusal must give its reason, and a file that is read must import to a song inside the
// encoding whose report adds up; that song's export must import to the same song and export to the
// same bytes again.
#include "files/midi_export.h"
#include "files/midi_import.h"
#include "files/midi_reader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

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
            Require(s > 0 || !IsContinuation(cell), "a continuation without its start");
            Require(IsInstrument(song.InstGrid[t][s]), "grid instrument outside the list");
        }
        Require(IsInstrument(song.TrackInst[t]), "track instrument outside the list");
    }
    Require(song.Tempo >= MinTempo && song.Tempo <= MaxTempo, "tempo outside its range");
}

void CheckReport(const MidiImportReport& r) {
    Require(r.NotesImported + r.BeforeStart + r.BeyondLastStep + r.NoFreeTrack +
                    r.PercussionUnknown ==
                r.NotesRead,
            "the report's notes do not add up");
    int notes = 0;
    int kept = 0;
    for (const MidiPartReport& part : r.Parts) {
        Require(part.Kept + part.BeforeStart + part.AfterBoard + part.NoFreeTrack +
                        part.PercussionUnknown ==
                    part.Notes,
                "a part's notes do not add up");
        Require(part.KeptElsewhere <= part.Kept, "a part kept more elsewhere than in all");
        notes += part.Notes;
        kept += part.Kept;
    }
    Require(notes == r.NotesRead && kept == r.NotesImported, "the parts do not add up");
    Require(r.Tracks >= 0 && r.Tracks <= TrackCount, "more tracks than the board has");
    Require(!ReportText(r).empty() && !ReportForWindow(r).Text.empty(), "an empty report");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const MidiReadResult read = ParseMidi(std::span<const std::uint8_t>(data, size));
    if (!read.file) {
        Require(!read.error.empty(), "a refusal without a reason");
        return 0;
    }
    // From bar 1 and from a later bar the input chooses.
    const MidiImportResult later = ImportMidi(*read.file, {1 + static_cast<int>(size % 5)});
    Require(later.song.has_value(), "a read file was not imported from a later bar");
    CheckInsideTheEncoding(*later.song);
    CheckReport(later.report);
    const MidiImportResult imported = ImportMidi(*read.file);
    Require(imported.song.has_value(), "a read file was not imported");
    CheckInsideTheEncoding(*imported.song);
    CheckReport(imported.report);

    const std::vector<std::uint8_t> exported = BuildMidiFile(*imported.song, TrackSet{});
    const MidiReadResult again = ParseMidi(exported);
    Require(again.file.has_value(), "our own export is refused");
    const MidiImportResult reimported = ImportMidi(*again.file);
    Require(reimported.song.has_value() && *reimported.song == *imported.song,
            "an imported song's export imports differently");
    Require(BuildMidiFile(*reimported.song, TrackSet{}) == exported,
            "an imported song's export exports differently");
    return 0;
}
