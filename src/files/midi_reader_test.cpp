// The Standard MIDI File reader on small byte fixtures: what it reads, and the files it refuses
// with the reason and, for a file that lies, the byte offset.
#include "files/midi_reader.h"

#include "test_support/midi_bytes.h"
#include "test_support/scratch_folder.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tolvane {
namespace {

using namespace testing_midi;

// An event as "tick status data1 data2" or, for system exclusive and meta events,
// "tick status data1 [payload bytes]".
std::string Text(const MidiEvent& e) {
    // Builds the line in hex with uppercase digits, and std::hex stays set for every later field,
    // so ticks are hex too: a delta of 0x60 prints as "60", and the largest delta time as
    // "FFFFFFF". Each byte goes through int{} so that a uint8_t prints as a number, not a
    // character.
    std::ostringstream text;
    text << std::hex << std::uppercase << e.Tick << ' ' << int{e.Status} << ' ' << int{e.Data1};
    // Statuses below 0xF0 are channel messages, which have two data bytes and no payload. System
    // exclusive and meta events print Data1 and then their payload. For system exclusive, Data1 is
    // 0, as the fixtures expect ("0 F0 0 [ 7E F7 ]").
    if (e.Status < SysExStatus) {
        text << ' ' << int{e.Data2};
    } else {
        text << " [";
        for (const std::uint8_t byte : e.Data) {
            text << ' ' << int{byte};
        }
        text << " ]";
    }
    return text.str();
}

// Decodes a track through Next alone. On a file ParseMidi accepted, Next returns false only at the
// chunk's End of Track or after its last event, so the list holds every event up to there.
std::vector<std::string> Events(const MidiFile& file, std::size_t track) {
    std::vector<std::string> out;
    MidiTrackReader reader(file, track);
    MidiEvent event;
    while (reader.Next(event)) {
        out.push_back(Text(event));
    }
    return out;
}

// Drains the reader before asking for Tick, which holds the chunk's end only once Next has
// returned false. For a chunk with no End of Track, that is the tick of its last event.
std::uint64_t EndTick(const MidiFile& file, std::size_t track) {
    MidiTrackReader reader(file, track);
    MidiEvent event;
    while (reader.Next(event)) {
    }
    return reader.Tick();
}

// A delta time of 0, then meta status 0xFF, type 0x2F (End of Track) and a data length of 0.
const Bytes EndOfTrack = {0x00, 0xFF, 0x2F, 0x00};

Bytes TrackChunk(Bytes data) {
    return Chunk("MTrk", data);
}

// A header announcing exactly one track, then one track chunk. Format 0 and 96 ticks per quarter
// note unless given.
Bytes OneTrack(const Bytes& data, int format = 0, int division = 96) {
    return Header(format, 1, division) + TrackChunk(data);
}

// `events` and `endTick` describe only the last track chunk, read as track trackCount - 1.
// `mended` defaults to nothing mended, so a case that expects clipping or skipped bytes must state
// it.
struct ReadCase {
    const char* name;
    Bytes file;
    std::vector<std::string> events; // of the last track chunk
    std::size_t trackCount = 1;
    std::uint64_t endTick = 0;
    MidiMending mended = {};
};

class MidiReaderReads : public testing::TestWithParam<ReadCase> {};

// ASSERT on has_value stops the case before the dereferences below, and prints the refusal reason
// if there is one. Mended is compared with the defaulted operator==, so every count, including
// each kind's Clipped entry, must match.
TEST_P(MidiReaderReads, TheEvents) {
    const ReadCase& c = GetParam();
    const MidiReadResult read = ParseMidi(c.file);
    ASSERT_TRUE(read.file.has_value()) << read.error;
    EXPECT_EQ(read.error, "");
    ASSERT_EQ(read.file->Tracks.size(), c.trackCount);
    EXPECT_EQ(Events(*read.file, c.trackCount - 1), c.events);
    EXPECT_EQ(EndTick(*read.file, c.trackCount - 1), c.endTick);
    EXPECT_EQ(read.file->Mended, c.mended);
}

// Worked cases. The delta 0x83 0x60 gives 3*128 + 0x60 = 480 = 0x1E0. The delta 0xFF 0xFF 0xFF
// 0x7F gives 0x0FFFFFFF, the largest four-byte quantity. The stray system common bytes F1, F2, F3
// and F6 count 4, and their deltas 1+1+1+1 carry the note-off to tick 4. The seven stray real-time
// bytes count 7, and their deltas sum to 5. Clipped is indexed by KindOf: B0 gives 3, 90 gives 1
// (three clips, including 0x90 and 0x80 where data was due), E1 gives 6 and C2 gives 4. This
// yields {0,3,0,1,1,0,1}.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, MidiReaderReads,
    testing::Values(
        ReadCase{"NotesWithDeltaTimes",
                 OneTrack({0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00}),
                 {"0 90 3C 64", "60 80 3C 0", "60 FF 2F [ ]"},
                 1,
                 0x60},
        ReadCase{
            "RunningStatus",
            OneTrack({0x00, 0x91, 0x3C, 0x64, 0x00, 0x3E, 0x64, 0x10, 0x3C, 0x00, 0x00, 0xC1, 0x05,
                      0x00, 0x06, 0x00, 0xFF, 0x2F, 0x00}),
            {"0 91 3C 64", "0 91 3E 64", "10 91 3C 0", "10 C1 5 0", "10 C1 6 0", "10 FF 2F [ ]"},
            1,
            0x10},
        // A meta event or a system exclusive message between keeps the running status.
        ReadCase{"RunningStatusAcrossMetaAndSysEx",
                 OneTrack({0x00, 0xB2, 0x07, 0x64, 0x00, 0xFF, 0x01, 0x01, 'x',  0x00, 0x0A, 0x10,
                           0x00, 0xF0, 0x02, 0x7E, 0xF7, 0x00, 0x0B, 0x11, 0x00, 0xFF, 0x2F, 0x00}),
                 {"0 B2 7 64", "0 FF 1 [ 78 ]", "0 B2 A 10", "0 F0 0 [ 7E F7 ]", "0 B2 B 11",
                  "0 FF 2F [ ]"}},
        ReadCase{"SystemExclusiveAndItsEscape",
                 OneTrack({0x00, 0xF0, 0x03, 0x43, 0x12, 0x00, 0x05, 0xF7, 0x02, 0x43, 0xF7, 0x00,
                           0xFF, 0x2F, 0x00}),
                 {"0 F0 0 [ 43 12 0 ]", "5 F7 0 [ 43 F7 ]", "5 FF 2F [ ]"},
                 1,
                 5},
        ReadCase{"EveryMetaEvent",
                 OneTrack({0x00, 0xFF, 0x00, 0x02, 0x00, 0x01,                   // sequence number
                           0x00, 0xFF, 0x01, 0x01, 'a',                          // text
                           0x00, 0xFF, 0x02, 0x01, 'b',                          // copyright
                           0x00, 0xFF, 0x03, 0x01, 'c',                          // track name
                           0x00, 0xFF, 0x04, 0x01, 'd',                          // instrument name
                           0x00, 0xFF, 0x05, 0x01, 'e',                          // lyric
                           0x00, 0xFF, 0x06, 0x01, 'f',                          // marker
                           0x00, 0xFF, 0x07, 0x01, 'g',                          // cue point
                           0x00, 0xFF, 0x20, 0x01, 0x09,                         // channel prefix
                           0x00, 0xFF, 0x21, 0x01, 0x00,                         // port
                           0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,             // tempo
                           0x00, 0xFF, 0x54, 0x05, 0x60, 0x00, 0x00, 0x00, 0x00, // SMPTE offset
                           0x00, 0xFF, 0x58, 0x04, 0x03, 0x02, 0x18, 0x08,       // time signature
                           0x00, 0xFF, 0x59, 0x02, 0xFE, 0x01,                   // key signature
                           0x00, 0xFF, 0x7F, 0x02, 0x00, 0x41, // sequencer specific
                           0x00, 0xFF, 0x66, 0x00,             // a type nobody defined
                           0x00, 0xFF, 0x2F, 0x00}),
                 {"0 FF 0 [ 0 1 ]", "0 FF 1 [ 61 ]", "0 FF 2 [ 62 ]", "0 FF 3 [ 63 ]",
                  "0 FF 4 [ 64 ]", "0 FF 5 [ 65 ]", "0 FF 6 [ 66 ]", "0 FF 7 [ 67 ]",
                  "0 FF 20 [ 9 ]", "0 FF 21 [ 0 ]", "0 FF 51 [ 7 A1 20 ]", "0 FF 54 [ 60 0 0 0 0 ]",
                  "0 FF 58 [ 3 2 18 8 ]", "0 FF 59 [ FE 1 ]", "0 FF 7F [ 0 41 ]", "0 FF 66 [ ]",
                  "0 FF 2F [ ]"}},
        ReadCase{"UnknownChunksAreSkipped",
                 Header(1, 2, 480) + Chunk("XFIH", {1, 2, 3}) + TrackChunk(EndOfTrack) +
                     Chunk("\x01\x02\x03\x04", {}) +
                     TrackChunk({0x00, 0x99, 0x24, 0x7F, 0x00, 0xFF, 0x2F, 0x00}),
                 {"0 99 24 7F", "0 FF 2F [ ]"},
                 2},
        ReadCase{"TrailingGarbageAfterTheLastChunk",
                 OneTrack(EndOfTrack) + Bytes{0x00, 0x12, 'M', 'T', 'r', 'k', 0xFF, 0xFF},
                 {"0 FF 2F [ ]"}},
        ReadCase{"BytesAfterTheEndOfTrackAreIgnored",
                 OneTrack({0x00, 0xFF, 0x2F, 0x00, 0xF4, 0x80, 0x80}),
                 {"0 FF 2F [ ]"}},
        ReadCase{"AChunkWithoutEndOfTrackEndsAtItsLastEvent",
                 OneTrack({0x83, 0x60, 0x90, 0x3C, 0x64}),
                 {"1E0 90 3C 64"},
                 1,
                 0x1E0},
        ReadCase{"ALongerHeaderIsSkippedToItsEnd",
                 Chunk("MThd", {0, 0, 0, 1, 0, 96, 0xAA, 0xBB}) + TrackChunk(EndOfTrack),
                 {"0 FF 2F [ ]"}},
        ReadCase{"TheLargestDeltaTime",
                 OneTrack({0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x2F, 0x00}),
                 {"FFFFFFF FF 2F [ ]"},
                 1,
                 0x0FFFFFFF},
        ReadCase{"AnEmptyTrackChunk", OneTrack({}), {}},
        // Messages of a live MIDI line, which have no place in a file: skipped with their data,
        // their delta times kept.
        ReadCase{"StraySystemCommonMessagesAreSkippedWithTheirData",
                 OneTrack({0x00, 0x90, 0x3C, 0x64, 0x01, 0xF1, 0x05, 0x01, 0xF2, 0x05, 0x06, 0x01,
                           0xF3, 0x07, 0x01, 0xF6, 0x00, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00}),
                 {"0 90 3C 64", "4 80 3C 0", "4 FF 2F [ ]"},
                 1,
                 4,
                 {4, {}}},
        ReadCase{
            "StrayRealTimeBytesAreSkippedAndKeepTheRunningStatus",
            OneTrack({0x00, 0x90, 0x3C, 0x64, 0x00, 0xF8, 0x02, 0xFA, 0x00, 0xFB, 0x00, 0xFC, 0x00,
                      0xFE, 0x00, 0xF9, 0x00, 0xFD, 0x03, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00}),
            {"0 90 3C 64", "5 90 3C 0", "5 FF 2F [ ]"},
            1,
            5,
            {7, {}}},
        ReadCase{"DataBytesAbove127AreTakenAs127",
                 OneTrack({0x00, 0xB0, 0x07, 0xFF, 0x00, 0x90, 0x80, 0x90, 0x00, 0x3C, 0xC8,
                           0x00, 0xE1, 0x00, 0xFF, 0x00, 0xC2, 0xF0, 0x00, 0xFF, 0x2F, 0x00}),
                 {"0 B0 7 7F", "0 90 7F 7F", "0 90 3C 7F", "0 E1 0 7F", "0 C2 7F 0", "0 FF 2F [ ]"},
                 1,
                 0,
                 {0, {0, 3, 0, 1, 1, 0, 1}}}),
    [](const auto& param) { return std::string(param.param.name); });

// Every division from 1 to 32767 must pass unchanged. 32767 is the top, because a set high bit of
// the division word marks SMPTE timing instead.
TEST(MidiReaderTest, ReadsFormatAndAnyDivision) {
    for (const int format : {0, 1}) {
        for (const int division : {1, 24, 96, 97, 480, 960, 32767}) {
            const MidiReadResult read = ParseMidi(OneTrack(EndOfTrack, format, division));
            ASSERT_TRUE(read.file.has_value()) << read.error;
            EXPECT_EQ(read.file->Format, format);
            EXPECT_EQ(read.file->Division, division);
        }
    }
}

// A file the reader must refuse, with the exact reason it gives.
struct RefusedCase {
    const char* name;
    Bytes file;
    std::string error;
};

class MidiReaderRefuses : public testing::TestWithParam<RefusedCase> {};

// A refusal must leave `file` empty and give the reason word for word.
TEST_P(MidiReaderRefuses, WithTheReason) {
    const MidiReadResult read = ParseMidi(GetParam().file);
    EXPECT_FALSE(read.file.has_value());
    EXPECT_EQ(read.error, GetParam().error);
}

// The reason for any input whose first four bytes are not "MThd". This includes an empty file and
// a RIFF-wrapped one, which the reader does not unwrap.
const std::string NotMidi = "the file is not a Standard MIDI File: it does not begin with \"MThd\"";

// Offsets assume a 14-byte header and an 8-byte chunk header, so events start at byte 22. For
// example, in UnterminatedQuantity the note fills 23..25 and the quantity starts at 26. In
// RunningStatusEndedByASystemCommonMessage, 0xF6 sits at 27 and ends running status, so 0x3E at 29
// has none. For SmpteDivision, 0xE7 is -25 frames per second and 0x28 is 40 ticks per frame.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, MidiReaderRefuses,
    testing::Values(
        RefusedCase{"Empty", {}, NotMidi},
        RefusedCase{"RiffOrText", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'R', 'M', 'I', 'D'}, NotMidi},
        RefusedCase{"ShortHeader", Chunk("MThd", {0, 0, 0, 1, 0}),
                    "the file is damaged at byte 4: the header chunk is 5 bytes long; it needs 6"},
        RefusedCase{"HeaderLongerThanTheFile", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1},
                    "the file is damaged at byte 0: the header chunk claims 6 bytes, but the file "
                    "ends at byte 12"},
        RefusedCase{"Format2", Header(2, 1, 96) + TrackChunk(EndOfTrack),
                    "the file is of format 2, a set of independent sequences; only formats 0 and 1 "
                    "can be imported"},
        RefusedCase{"Format7", Header(7, 1, 96) + TrackChunk(EndOfTrack),
                    "the file is of format 7, which does not exist; only formats 0 and 1 can be "
                    "imported"},
        RefusedCase{"SmpteDivision", Header(1, 1, 0xE728) + TrackChunk(EndOfTrack),
                    "the file counts time in SMPTE frames (25 per second, 40 ticks each), not in "
                    "ticks per quarter note; only files with ticks per quarter note can be "
                    "imported"},
        RefusedCase{"DivisionZero", Header(0, 1, 0) + TrackChunk(EndOfTrack),
                    "the file is damaged at byte 12: a division of 0 ticks per quarter note"},
        RefusedCase{"ChunkLongerThanTheFile",
                    Header(0, 1, 96) + Bytes{'M', 'T', 'r', 'k', 0, 0, 0, 9, 0, 0xFF, 0x2F, 0},
                    "the file is damaged at byte 14: the chunk there claims 9 bytes, but the file "
                    "ends at byte 26"},
        RefusedCase{"UnknownChunkLongerThanTheFile",
                    Header(0, 1, 96) + Bytes{'J', 'U', 'N', 'K', 0x7F, 0xFF, 0xFF, 0xFF},
                    "the file is damaged at byte 14: the chunk there claims 2147483647 bytes, but "
                    "the file ends at byte 22"},
        RefusedCase{"FewerTrackChunksThanAnnounced",
                    Header(1, 3, 96) + TrackChunk(EndOfTrack) + Bytes{'M', 'T'},
                    "the file ends at byte 28 after 1 of the 3 track chunks its header announces"},
        RefusedCase{"UnterminatedQuantity",
                    OneTrack({0x00, 0x90, 0x3C, 0x64, 0x80, 0x80, 0x80, 0x80, 0x00}),
                    "the file is damaged at byte 26: a variable-length number that does not end "
                    "within four bytes"},
        RefusedCase{"QuantityCutByTheChunkEnd", OneTrack({0x00, 0x90, 0x3C, 0x64, 0x81}),
                    "the file is damaged at byte 26: a variable-length number runs past the end "
                    "of its track chunk at byte 27"},
        RefusedCase{"DeltaTimeWithoutAnEvent", OneTrack({0x00, 0x90, 0x3C, 0x64, 0x10}),
                    "the file is damaged at byte 27: an event without data: its track chunk ends "
                    "after the delta time"},
        RefusedCase{"NoteWithoutItsVelocity", OneTrack({0x00, 0x90, 0x3C}),
                    "the file is damaged at byte 23: an event without its data: its track chunk "
                    "ends at byte 25"},
        RefusedCase{"RunningStatusWithoutAnEarlierStatus", OneTrack({0x00, 0x3C, 0x64}),
                    "the file is damaged at byte 23: a data byte (0x3C) with no status before it"},
        RefusedCase{"MetaEventWithoutItsType", OneTrack({0x00, 0xFF}),
                    "the file is damaged at byte 23: a meta event without its type: its track "
                    "chunk ends at byte 24"},
        RefusedCase{"MetaEventLongerThanItsChunk",
                    OneTrack({0x00, 0xFF, 0x01, 0x05, 'a', 'b'}) + TrackChunk(EndOfTrack),
                    "the file is damaged at byte 23: a meta event of 5 bytes, but its track chunk "
                    "ends at byte 28"},
        RefusedCase{"SystemExclusiveLongerThanItsChunk", OneTrack({0x00, 0xF0, 0x04, 0x43, 0xF7}),
                    "the file is damaged at byte 23: a system exclusive message of 4 bytes, but "
                    "its track chunk ends at byte 27"},
        RefusedCase{"UndefinedSystemStatus", OneTrack({0x00, 0xF4, 0x00, 0xFF, 0x2F, 0x00}),
                    "the file is damaged at byte 23: the status byte 0xF4 is undefined, so its "
                    "length is unknown"},
        RefusedCase{"SystemCommonMessageCutOff", OneTrack({0x00, 0xF2, 0x05}),
                    "the file is damaged at byte 23: an event without its data: its track chunk "
                    "ends at byte 25"},
        RefusedCase{"RunningStatusEndedByASystemCommonMessage",
                    OneTrack({0x00, 0x90, 0x3C, 0x64, 0x00, 0xF6, 0x00, 0x3E, 0x64}),
                    "the file is damaged at byte 29: a data byte (0x3E) with no status before "
                    "it"}),
    [](const auto& param) { return std::string(param.param.name); });

// One byte past the limit. The refusal comes from the size alone, before any chunk is looked at,
// even though the file begins with a sound MIDI image.
TEST(MidiReaderTest, AFileLargerThanAnyMidiFileIsRefusedUnread) {
    Bytes huge = OneTrack(EndOfTrack);
    huge.resize(MaxMidiFileBytes + 1);
    EXPECT_EQ(ParseMidi(std::move(huge)).error,
              "the file is larger than 64 MiB, the most a MIDI file to import may hold");
}

// A file that reads back gives exactly its bytes in Bytes and its events through the reader. A
// missing file and a directory are refused with the system's own error texts.
TEST(MidiReaderTest, ReadsFilesAndGivesTheSystemsReason) {
    ScratchFolder folder;
    const Bytes image = OneTrack({0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x2F, 0x00});
    WriteBytes(folder / "song.mid", std::string(image.begin(), image.end()));
    const MidiReadResult read = ReadMidiFile(folder / "song.mid");
    ASSERT_TRUE(read.file.has_value()) << read.error;
    // MidiFile keeps the whole image, and its chunks point into it, so Bytes must equal the file
    // byte for byte.
    EXPECT_EQ(read.file->Bytes, std::string(image.begin(), image.end()));
    EXPECT_EQ(Events(*read.file, 0), (std::vector<std::string>{"0 90 3C 64", "0 FF 2F [ ]"}));

    EXPECT_EQ(ReadMidiFile(folder / "missing.mid").error, "No such file or directory");
    // A directory path opens but cannot be read as a file, so the refusal is the system's "Is a
    // directory" text.
    EXPECT_EQ(ReadMidiFile(folder.Path().string()).error, "Is a directory");
}

} // namespace
} // namespace tolvane
