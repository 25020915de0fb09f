#pragma once

#include "files/midi_import.h"
#include "files/midi_import_frame.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tolvane {

// A meta event whose value holds from its tick on: a Set Tempo (microseconds per quarter note) or
// a time signature (numerator, and the power of two of the denominator).
struct TimedValue {
    std::uint64_t Tick = 0;
    std::uint32_t Order = 0; // of the file: chunk by chunk, event by event
    std::uint32_t Value = 0;
    std::uint8_t Numerator = 0;
    std::uint8_t DenominatorPower = 0;
};

// A controller 7 (volume) or 10 (pan), which may become a track's mix; or where a part's first
// note is.
struct ChannelEvent {
    std::uint64_t Tick = 0;
    std::uint32_t Order = 0; // of the file: chunk by chunk, event by event
    std::uint8_t Channel = 0;
    std::uint8_t Number = 0; // the controller
    std::uint8_t Value = 0;

    bool Before(const ChannelEvent& other) const {
        return Tick != other.Tick ? Tick < other.Tick : Order < other.Order;
    }
};

// The first reading of a file: what the notes are grouped into, the tempo and time signature
// events in the order of the file's timeline (tick, then chunk, then place in the chunk), and the
// counts of what the board has no place for.
struct MidiSurvey {
    std::vector<TimedValue> Tempos;
    std::vector<TimedValue> TimeSignatures;
    std::vector<MidiPartReport> Parts;                 // names and owned tracks; the counts still 0
    std::vector<int> PartOfChunk;                      // format 1: each chunk's part, -1 for none
    std::array<int, MidiChannelCount> PartOfChannel{}; // format 0: each channel's part, -1 none
    bool ByChannel = false;                            // format 0: parts are channels
    std::vector<ChannelEvent> MixControls;             // on the file's timeline
    std::vector<ChannelEvent> FirstNotes;              // each part's first note

    // The part a note of `chunk` on `channel` belongs to.
    int PartOf(std::size_t chunk, int channel) const {
        return ByChannel ? PartOfChannel[static_cast<std::size_t>(channel)] : PartOfChunk[chunk];
    }
};

// Reads every event once for the survey, counting into `report` the controllers, pitch bends,
// aftertouch and system exclusive messages; controllers 7 and 10 wait for TakeMix.
MidiSurvey SurveyMidi(const MidiFile& file, MidiImportReport& report);

// A part's first controller 7 and first controller 10 on the channel of its first note, when they
// come before that note on the file's timeline, become the volume and pan of the track it owns.
// Counts those kept and, as not kept, the others.
void TakeMix(const MidiSurvey& survey, Song& song, MidiImportReport& report);

} // namespace tolvane
