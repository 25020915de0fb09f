#pragma once

// Test helpers: a MIDI file image imported, and the notes of the board as text.

#include "files/midi_import.h"
#include "test_support/midi_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvane::testing_midi {

// The import of a file image that the reader must read.
inline MidiImportResult Import(const Bytes& image, const MidiImportOptions& options = {}) {
    MidiReadResult read = ParseMidi(std::span<const std::uint8_t>(image));
    if (!read.file) {
        ADD_FAILURE() << read.error;
        return {};
    }
    return ImportMidi(*read.file, options);
}

// Every note of the board as "t<track> <first>-<last> r<row> i<instrument>", track by track; every
// cell of a note must carry the instrument of its first.
inline std::vector<std::string> NotesOf(const Song& song) {
    std::vector<std::string> notes;
    for (int t = 0; t < TrackCount; ++t) {
        for (int s = 0; s < StepCount; ++s) {
            const Cell cell = song.NoteGrid[t][s];
            if (ClassOf(cell) != CellClass::Start) {
                continue;
            }
            int last = s;
            while (last < LastGridStep && song.NoteGrid[t][last + 1] == ContinuationCell(cell)) {
                ++last;
            }
            for (int k = s; k <= last; ++k) {
                EXPECT_EQ(song.InstGrid[t][k], song.InstGrid[t][s])
                    << "track " << t << " step " << k;
            }
            notes.push_back("t" + std::to_string(t) + " " + std::to_string(s) + "-" +
                            std::to_string(last) + " r" + std::to_string(RowOf(cell)) + " i" +
                            std::to_string(song.InstGrid[t][s]));
        }
    }
    return notes;
}

using Notes = std::vector<std::string>;

} // namespace tolvane::testing_midi
