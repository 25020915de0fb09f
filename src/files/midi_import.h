#pragma once

#include "files/midi_reader.h"
#include "song/song.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {

struct MidiImportOptions {
    // Notes before this bar (counted from 1 by the file's time signatures, 4/4 where it has none)
    // are left out, and the bar's first tick lands on step 0.
    int FromBar = 1;
};

inline constexpr int MaxFromBar = 1'000'000;

// What became of the notes of one part: a track chunk holding notes (format 1) or a channel
// holding notes (format 0).
struct MidiPartReport {
    std::string Name;             // the chunk's track name, else "Channel N"
    int Track = -1;               // the track it owns, 0..7; -1: none (a part past the eighth)
    int Notes = 0;                // every note of the part in the file
    int Kept = 0;                 // on the board
    int KeptElsewhere = 0;        // of those, on another track than its own
    std::uint8_t OtherTracks = 0; // bit t: track t received some of them
    int BeforeStart = 0;          // left out: before the bar imported from
    int AfterBoard = 0;           // left out: starting after step 1000
    int NoFreeTrack = 0;          // dropped: no track was free over their steps
    int PercussionUnknown = 0;    // dropped: channel 10 keys no percussion instrument sounds

    bool operator==(const MidiPartReport&) const = default;
};

// What an import kept and what it changed, in numbers.
struct MidiImportReport {
    int NotesRead = 0;     // every note-on of the file (velocity above 0)
    int NotesImported = 0; // the notes on the board
    int Tracks = 0;        // the tracks that received a note
    int Tempo = DefaultTempo;
    int FromBar = 1;

    // Of the imported notes:
    int MovedToGrid = 0;   // started or ended between two steps, or made one step long
    int CutAtLastStep = 0; // ran past step 1000
    int Unended = 0;       // had no note-off and were held to the end of their track chunk

    // Of the notes read:
    int BeforeStart = 0;       // started before bar FromBar
    int BeyondLastStep = 0;    // started after step 1000
    int NoFreeTrack = 0;       // no track was free over their steps
    int PercussionUnknown = 0; // on channel 10 with a key that no percussion instrument sounds

    int ControllersKept = 0; // controllers 7 and 10 that became a track's volume and pan

    // Mended while reading (the common readers do the same):
    int StraySystemBytes = 0;
    std::array<int, ChannelMessageKinds> Clipped{}; // data bytes above 127, by message kind

    // Not kept:
    int TempoChanges = 0; // Set Tempo events after the tempo taken that changed it
    int Controllers = 0;  // every controller event but those kept
    int PitchBends = 0;
    int Aftertouch = 0; // polyphonic and channel pressure
    int SystemExclusive = 0;

    // The song in the file, from its first bar: the end of its last note in steps at the tempo
    // taken, and the bar its last note starts in.
    std::int64_t SongSteps = 0;
    int LastBar = 1;

    std::vector<MidiPartReport> Parts; // in file order

    bool operator==(const MidiImportReport&) const = default;
};

struct MidiImportResult {
    std::optional<Song> song; // set only when the file was read whole
    MidiImportReport report;
    std::string error;      // why the file was refused, to be shown with its name
    bool cancelled = false; // the user chose not to import it
};

// Lays the notes of a read file onto the board (the rules are written where they are applied:
// midi_import.cpp and midi_import_layout.cpp).
MidiImportResult ImportMidi(const MidiFile& file, const MidiImportOptions& options = {});

// Reads the file at `path` and imports it.
MidiImportResult ImportMidiFile(const std::string& path, const MidiImportOptions& options = {});

// Asked when a file holds notes after the end of the board imported from bar 1, with that import's
// report: the bar to import from, or none to cancel the import.
using StartBarQuestion = std::function<std::optional<int>(const MidiImportReport& fromBarOne)>;

// Reads the file at `path` and imports it, from the bar `ask` chooses when the song is longer than
// the board.
MidiImportResult ImportMidiFile(const std::string& path, const StartBarQuestion& ask);

// The report as the user reads it: the totals, one sentence a line, only the lines that apply,
// then one line for each part that lost notes or went partly to other tracks:
//   Imported 1,204 of 1,250 notes on 6 tracks at 96 BPM.
//   Moved to the step grid: 37 notes.
//   ...
//   Kept as track volume and pan: 4 controller events.
//   Left out: 40 notes after 2:36, the end of the board.
//   Dropped: 6 notes for lack of a free track.
//   Not kept: 3 tempo changes, 212 controller events.
//   By part:
//   Piano (track 3): 100 of 146 notes; 40 came after 2:36, 6 had no free track.
std::string ReportText(const MidiImportReport& report);

// The report for a message box: the totals, with the part lines when they are few; a long list of
// parts goes to `Detail`, to be shown on request.
struct ReportPages {
    std::string Text;
    std::string Detail;
};
ReportPages ReportForWindow(const MidiImportReport& report);

// Whether the report says more than its first line: something was changed, dropped or not kept.
bool ReportsAChange(const MidiImportReport& report);

// The question before importing a song longer than the board, from the report of its import from
// bar 1: "This song is 3:40 long; the board holds 2:36 of it at 96 BPM."
std::string LengthQuestion(const MidiImportReport& fromBarOne);

// Minutes and seconds, rounded to the nearest second: "2:05".
std::string ClockTime(double seconds);

// The length of the board's 1,001 steps at `tempo`, in seconds.
double BoardSeconds(int tempo);

} // namespace tolvane
