/*
 * Checks the Standard MIDI File bytes that BuildMidiFile produces, mostly against golden files,
 * along with the variable-length encoding and ExportMidi writing over existing paths. Chunks
 * splits a file into named chunks and fails the test when the lengths do not cover every byte.
 * TrackData uses it to pull one track's event bytes, skipping the MThd header and the tempo chunk.
 * This lets a case compare a single track's deltas and events byte by byte.
 */
#include "files/midi_export.h"
#include "files/project_file.h"

#include "test_support/note_fixtures.h"
#include "test_support/scratch_folder.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using testing_notes::PutNote;

using Bytes = std::vector<std::uint8_t>;

// Track 0, row 67, steps 0 to 3, instrument 0, as the golden file's name spells out.
Song OneNoteSong() {
    Song song;
    PutNote(song, 0, 67, 0, 3, 0);
    return song;
}

struct Chunk {
    std::string name;
    Bytes data;
};

// Splits a file into its chunks, checking that the lengths account for every byte.
std::vector<Chunk> Chunks(const Bytes& file) {
    std::vector<Chunk> chunks;
    std::size_t at = 0;
    // A full 8-byte chunk header, four name bytes and four length bytes, must remain before a
    // length is read.
    while (at + 8 <= file.size()) {
        const std::size_t length = std::size_t{file[at + 4]} << 24 |
                                   std::size_t{file[at + 5]} << 16 |
                                   std::size_t{file[at + 6]} << 8 | file[at + 7];
        // A length running past the file stops the split, and the check after the loop then
        // reports the leftover bytes.
        if (at + 8 + length > file.size()) {
            break;
        }
        chunks.push_back({std::string(file.begin() + static_cast<long>(at),
                                      file.begin() + static_cast<long>(at) + 4),
                          Bytes(file.begin() + static_cast<long>(at + 8),
                                file.begin() + static_cast<long>(at + 8 + length))});
        at += 8 + length;
    }
    EXPECT_EQ(at, file.size()) << "chunk lengths do not add up to the file";
    return chunks;
}

Bytes TrackData(const Song& song, int track, const TrackSet& hidden = {}) {
    const std::vector<Chunk> chunks = Chunks(BuildMidiFile(song, hidden));
    EXPECT_EQ(chunks.size(), 10u);
    // Index track + 2 skips MThd and the tempo chunk. On a wrong count, an empty vector makes the
    // caller's comparison fail instead of reading out of range.
    return chunks.size() == 10u ? chunks[static_cast<std::size_t>(track) + 2].data : Bytes{};
}

TEST(MidiExportTest, EmptySongIsTheGolden) {
    const Bytes file = BuildMidiFile(Song{}, {});
    // 14 header bytes, 27 for the tempo chunk (8 + 19) and eight track chunks of 12 bytes each (8
    // + a one-byte delta and FF 2F 00) make 137.
    EXPECT_EQ(file.size(), 137u);
    EXPECT_EQ(AsText(file), Golden("empty-song.mid"));
}

TEST(MidiExportTest, OneNoteSongIsTheGolden) {
    const Bytes file = BuildMidiFile(OneNoteSong(), {});
    // 11 bytes more than the empty song: track 0 gains a program change, a note-on and a note-off,
    // each with a one-byte delta.
    EXPECT_EQ(file.size(), 148u);
    EXPECT_EQ(AsText(file), Golden("one-note-track0-row67-steps0-3.mid"));
}

TEST(MidiExportTest, PercussionNoteIsTheGolden) {
    Song song = OneNoteSong();
    PutNote(song, 1, 90, 4, 5, 129); // the row does not matter for a percussion sound
    EXPECT_EQ(AsText(BuildMidiFile(song, {})),
              Golden("one-note-plus-percussion-track1-inst129-steps4-5.mid"));
}

// The golden project's velocities and mix: controllers 7 and 10 at tick 0 of the chunks of the
// tracks not at their defaults, each note-on at its velocity, the percussion track's volume in
// its velocities, and the muted track's chunk empty.
TEST(MidiExportTest, AMixedSongIsTheGolden) {
    const LoadResult loaded = ParseProject(Golden("mixed-song.mia"), DefaultTempo);
    ASSERT_TRUE(loaded.song) << loaded.error;
    EXPECT_EQ(AsText(BuildMidiFile(*loaded.song, {})), Golden("mixed-song.mid"));
}

// Bit 0 hides track 0. The result equals the empty song, so the hidden note neither adds events
// nor moves the closing step.
TEST(MidiExportTest, HidingTheOnlyNoteGivesTheEmptySong) {
    EXPECT_EQ(AsText(BuildMidiFile(OneNoteSong(), TrackSet{0b1})), Golden("empty-song.mid"));
}

// Offsets 26 to 28 hold the three tempo bytes: 14 header bytes, 8 for the tempo chunk's name and
// length, then delta 0 and FF 51 03. At 120 BPM, 60,000,000 / 120 = 500,000 = 0x07A120
// microseconds per quarter note.
TEST(MidiExportTest, TempoBytes) {
    struct Case {
        int tempo;
        Bytes bytes;
    };
    for (const Case& c : {Case{20, {0x2D, 0xC6, 0xC0}}, Case{120, {0x07, 0xA1, 0x20}},
                          Case{300, {0x03, 0x0D, 0x40}}, Case{100, {0x09, 0x27, 0xC0}}}) {
        Song song;
        song.Tempo = static_cast<std::int16_t>(c.tempo);
        const Bytes file = BuildMidiFile(song, {});
        EXPECT_EQ(Bytes(file.begin() + 26, file.begin() + 29), c.bytes) << c.tempo;
    }
}

// 12012 is 0x2EEC. The low group 0x6C goes last, and the high group 0x5D goes first with its top
// bit set, as 0xDD. The leading 0xAA checks that the function appends and leaves earlier bytes
// alone.
TEST(MidiExportTest, VariableLengthQuantities) {
    struct Case {
        std::uint32_t value;
        Bytes bytes;
    };
    const Case cases[] = {
        {0, {0x00}},
        {12, {0x0C}},
        {48, {0x30}},
        {127, {0x7F}},
        {128, {0x81, 0x00}},
        {132, {0x81, 0x04}},
        {12012, {0xDD, 0x6C}},
        {0x3FFF, {0xFF, 0x7F}},
        {0x4000, {0x81, 0x80, 0x00}},
        {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const Case& c : cases) {
        Bytes out{0xAA};
        AppendVariableLength(out, c.value);
        Bytes expected{0xAA};
        expected.insert(expected.end(), c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(out, expected) << c.value;
    }
}

// Deltas are in ticks, 12 a step. In the first case, 0x18 = 24 ticks ends the two-step note at
// step 2, and the next note-on follows at delta 0. Melodic events carry track 2's channel (0xC2,
// 0x92, 0x82), while percussion uses 0x99/0x89 and gets no program change.
TEST(MidiExportTest, TrackEvents) {
    struct Case {
        const char* what;
        void (*draw)(Song&);
        Bytes data; // of track 2's chunk
    };
    const Case cases[] = {
        {"touching notes in one row: note-off, delta 0, note-on",
         [](Song& s) {
             PutNote(s, 2, 67, 0, 1, 5);
             PutNote(s, 2, 67, 2, 2, 5);
         },
         {0x00, 0xC2, 0x05, 0x00, 0x92, 0x3C, 0x7F, 0x18, 0x82, 0x3C, 0x00, 0x00,
          0x92, 0x3C, 0x7F, 0x0C, 0x82, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00}},
        {"a changed program comes before the previous note-off",
         [](Song& s) {
             PutNote(s, 2, 67, 0, 0, 5);
             PutNote(s, 2, 60, 1, 1, 6);
         },
         {0x00, 0xC2, 0x05, 0x00, 0x92, 0x3C, 0x7F, 0x0C, 0xC2, 0x06, 0x00, 0x82, 0x3C,
          0x00, 0x00, 0x92, 0x43, 0x7F, 0x0C, 0x82, 0x43, 0x00, 0x00, 0xFF, 0x2F, 0x00}},
        {"a melodic note followed by a percussion note is switched off on its own channel",
         [](Song& s) {
             PutNote(s, 2, 67, 0, 0, 0);
             PutNote(s, 2, 67, 1, 1, 129);
         },
         {0x00, 0xC2, 0x00, 0x00, 0x92, 0x3C, 0x7F, 0x0C, 0x82, 0x3C, 0x00, 0x00,
          0x99, 0x24, 0x7F, 0x0C, 0x89, 0x24, 0x00, 0x00, 0xFF, 0x2F, 0x00}},
        {"a percussion note followed by a melodic note",
         [](Song& s) {
             PutNote(s, 2, 67, 0, 0, 131);
             PutNote(s, 2, 67, 1, 1, 7);
         },
         {0x00, 0x99, 0x26, 0x7F, 0x0C, 0xC2, 0x07, 0x00, 0x89, 0x26, 0x00, 0x00,
          0x92, 0x3C, 0x7F, 0x0C, 0x82, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00}},
        {"the same instrument again sets up nothing, a gap waits",
         [](Song& s) {
             PutNote(s, 2, 0, 0, 0, 9);
             PutNote(s, 2, 127, 3, 3, 9);
         },
         {0x00, 0xC2, 0x09, 0x00, 0x92, 0x7F, 0x7F, 0x0C, 0x82, 0x7F, 0x00, 0x18,
          0x92, 0x00, 0x7F, 0x0C, 0x82, 0x00, 0x00, 0x00, 0xFF, 0x2F, 0x00}},
    };
    for (const Case& c : cases) {
        Song song;
        c.draw(song);
        EXPECT_EQ(TrackData(song, 2), c.data) << c.what;
    }
}

TEST(MidiExportTest, ANoteAtTheLastStepClosesOnePastTheGrid) {
    Song song;
    // Step 1000 at 12 ticks a step is tick 12000, encoded DD 60. The note closes one step later,
    // and the silent track 1 ends there at tick 12012 (DD 6C).
    PutNote(song, 0, 67, 1000, 1000, 0);
    EXPECT_EQ(TrackData(song, 0), (Bytes{0xDD, 0x60, 0xC0, 0x00, 0x00, 0x90, 0x3C, 0x7F, 0x0C, 0x80,
                                         0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00}));
    EXPECT_EQ(TrackData(song, 1), (Bytes{0xDD, 0x6C, 0xFF, 0x2F, 0x00}));
}

// The percussion state goes on from one chunk to the next, as it does on the live channels: a
// continuation at step 0 (only a foreign file has one) is ended on the percussion channel when the
// chunk before ended in a percussion sound. Hidden chunks leave the state alone.
TEST(MidiExportTest, PercussionStateCarriesFromChunkToChunk) {
    Song song;
    PutNote(song, 0, 10, 0, 0, 129);
    // Track 2 holds only continuation cells and no note start, so its single note-off depends on
    // the state track 0 left behind.
    song.NoteGrid[2][0] = 1067;
    song.NoteGrid[2][1] = 1067;
    // Bit 1 hides track 1, whose melodic note would otherwise change the carried state. The
    // expected bytes end track 2's continuation at tick 24 on the percussion channel.
    const TrackSet hidden{0b10};
    PutNote(song, 1, 10, 0, 0, 0);
    EXPECT_EQ(TrackData(song, 2, hidden), (Bytes{0x18, 0x89, 0x24, 0x00, 0x00, 0xFF, 0x2F, 0x00}));
    EXPECT_EQ(TrackData(song, 1, hidden), (Bytes{0x18, 0xFF, 0x2F, 0x00}));
}

TEST(MidiExportTest, DenseSongsHaveNoSizeLimit) {
    Song song;
    for (int t = 0; t < TrackCount; ++t) {
        for (int s = 0; s < StepCount; ++s) {
            PutNote(song, t, s % RowCount, s, s, (s % 2) * 130); // every step a new instrument
        }
    }
    const Bytes file = BuildMidiFile(song, {});
    EXPECT_GT(file.size(), 70'000u);
    const std::vector<Chunk> chunks = Chunks(file);
    ASSERT_EQ(chunks.size(), 10u);
    const Bytes& last = chunks.back().data;
    // Even in a file this large, the chunk lengths add up and the last chunk still ends with delta
    // 0 and End of Track.
    EXPECT_EQ(Bytes(last.end() - 4, last.end()), (Bytes{0x00, 0xFF, 0x2F, 0x00}));
}

TEST(MidiExportTest, ExportingOverALargerFileLeavesExactlyTheNewFile) {
    ScratchFolder folder;
    const std::string path = folder / "song.mid";
    WriteBytes(path, std::string(20'000, 'x'));
    // The new file is far shorter than the 20,000 bytes it replaces; reading back exactly the
    // golden bytes shows that no old tail remains.
    ASSERT_TRUE(ExportMidi(path, OneNoteSong(), {}));
    EXPECT_EQ(ReadBytes(path), Golden("one-note-track0-row67-steps0-3.mid"));

    std::filesystem::create_directory(folder / "folder.mid");
    // A directory at the target path makes the write fail, with the reason given as text in Error.
    const WriteResult failed = ExportMidi(folder / "folder.mid", OneNoteSong(), {});
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.Error, "Is a directory");
}

} // namespace
} // namespace tolvane
