#pragma once

#include "files/midi_import_layout.h"
#include "files/midi_import_open_notes.h"
#include "files/midi_import_programs.h"
#include "files/midi_import_survey.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace tolvane {

// Reads the notes of a file chunk by chunk and hands those that may go on the board to the
// contenders, counting every note into the report by what became of it.
//
// A note-off (or a note-on of velocity 0) ends the earliest open note of the same chunk, channel
// and key; a note never ended is held to the end of its chunk. A note starts at the nearest step
// to its note-on and ends at the nearest step to its note-off, at least one step long; a note
// running past step 1000 is cut there. Notes before the board's first step or after its last are
// left out; notes on channel 10 take the percussion instrument of their key (35..81), other keys
// there are dropped.
class NoteGatherer {
public:
    NoteGatherer(const MidiSurvey& survey, const BoardFrame& frame, const ProgramTimeline& programs,
                 Contenders& contenders, MidiImportReport& report);

    void Gather(const MidiFile& file);

    // The tick of the first note from the board's start on, if any.
    std::optional<std::uint64_t> FirstTick() const { return firstTick_; }
    // The tick of the last note's start, and where the last note ends.
    std::uint64_t LastStartTick() const { return lastStartTick_; }
    std::uint64_t EndTick() const { return endTick_; }

private:
    // The notes kept open lately in one channel and key of the chunk being read.
    struct Tail {
        std::int64_t Step = -1; // where they start
        int Count = 0;
    };

    void ReadChunk(const MidiFile& file, std::size_t chunk);
    void NoteOn(const MidiEvent& e, std::size_t chunk, int ownProgram);
    void NoteOff(const MidiEvent& e, std::size_t chunk);
    void Close(const OpenNote& open, std::uint64_t tick, bool ended, int slot, std::size_t chunk);
    void Count(int part, int MidiPartReport::*field, int MidiImportReport::*total);

    const MidiSurvey& survey_;
    const BoardFrame& frame_;
    const ProgramTimeline& programs_;
    Contenders& contenders_;
    MidiImportReport& report_;
    OpenNotes open_;
    std::array<Tail, OpenNotes::Slots> tails_{};
    std::array<std::uint16_t, StepCount> kept_{}; // notes of the chunk kept open at each step
    std::optional<std::uint64_t> firstTick_;
    std::uint64_t lastStartTick_ = 0;
    std::uint64_t endTick_ = 0;
};

} // namespace tolvane
