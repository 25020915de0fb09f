#pragma once

// Test helpers: a MIDI file image imported, and the notes of the board as text.

#include "files/midi_import.h"
#include "test_support/midi_bytes.h"
#include "test_support/note_fixtures.h"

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

using testing_notes::NotesOf;

using Notes = std::vector<std::string>;

} // namespace tolvane::testing_midi
