#pragma once

#include "files/midi_reader.h"
#include "song/song.h"

#include <optional>
#include <string>

namespace tolvane {

// What an import kept and what it changed, in numbers.
struct MidiImportReport {
    int NotesRead = 0;     // every note-on of the file (velocity above 0)
    int NotesImported = 0; // the notes on the board
    int Tracks = 0;        // the tracks that received a note
    int Tempo = DefaultTempo;

    // Of the imported notes:
    int MovedToGrid = 0;   // started or ended between two steps, or made one step long
    int CutAtLastStep = 0; // ran past step 1000
    int Unended = 0;       // had no note-off and were held to the end of their track chunk

    // Of the notes read:
    int BeyondLastStep = 0;    // started after step 1000
    int NoFreeTrack = 0;       // no track was free over their steps
    int PercussionUnknown = 0; // on channel 10 with a key that no percussion instrument sounds

    int ControllersKept = 0; // controllers 7 and 10 that became a track's volume and pan

    // Not kept:
    int TempoChanges = 0; // Set Tempo events that changed the tempo in effect
    int Controllers = 0;  // every controller event but those kept
    int PitchBends = 0;
    int Aftertouch = 0; // polyphonic and channel pressure
    int SystemExclusive = 0;

    bool operator==(const MidiImportReport&) const = default;
};

struct MidiImportResult {
    std::optional<Song> song; // set only when the file was read whole
    MidiImportReport report;
    std::string error; // why the file was refused, to be shown with its name
};

// Lays the notes of a read file onto the board (the rules are written where they are applied, in
// midi_import.cpp).
MidiImportResult ImportMidi(const MidiFile& file);

// Reads the file at `path` and imports it.
MidiImportResult ImportMidiFile(const std::string& path);

// The report as the user reads it, one sentence a line, only the lines that apply:
//   Imported 1,204 of 1,250 notes on 6 tracks at 96 BPM.
//   Moved to the step grid: 37 notes.
//   ...
//   Kept as track volume and pan: 4 controller events.
//   Dropped: 40 notes beyond step 1000, 6 notes for lack of a free track.
//   Not kept: 3 tempo changes, 212 controller events.
std::string ReportText(const MidiImportReport& report);

// Whether the report says more than its first line: something was changed, dropped or not kept.
bool ReportsAChange(const MidiImportReport& report);

} // namespace tolvane
