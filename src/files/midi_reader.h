#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tolvane {

// Status bytes of the events a track chunk holds besides the channel messages (0x80..0xEF).
inline constexpr std::uint8_t SysExStatus = 0xF0;
inline constexpr std::uint8_t SysExEscapeStatus = 0xF7;
inline constexpr std::uint8_t MetaStatus = 0xFF;
inline constexpr std::uint8_t EndOfTrackType = 0x2F;
inline constexpr std::uint8_t SetTempoType = 0x51;

// One event of a track chunk, in 16 bytes. Running status is resolved: every channel message
// carries its own status byte.
struct MidiEvent {
    std::uint64_t Tick = 0;     // from the chunk's start
    std::uint8_t Status = 0;    // 0x80..0xEF a channel message, 0xF0 or 0xF7 system exclusive,
                                // 0xFF a meta event
    std::uint8_t Data1 = 0;     // a channel message's first data byte; a meta event's type
    std::uint8_t Data2 = 0;     // a channel message's second data byte (0 for those with one)
    std::uint32_t LengthAt = 0; // system exclusive and meta events: where their length lies in
                                // the file, a variable-length quantity followed by their data
};

static_assert(sizeof(MidiEvent) == 16);

struct MidiTrack {
    std::uint32_t Offset = 0; // of the chunk's "MTrk"
    std::vector<MidiEvent> Events;
    std::uint64_t EndTick = 0; // the End of Track event's tick, or the last event's without one
};

// A Standard MIDI File of format 0 or 1 with a ticks-per-quarter-note division, as read.
struct MidiFile {
    int Format = 0;
    int Division = 0;                // ticks per quarter note, 1..32767
    std::vector<MidiTrack> Tracks;   // the track chunks in file order; other chunks are skipped
    std::vector<std::uint8_t> Bytes; // the whole file, which the events' data lie in

    // The data of a system exclusive or meta event.
    std::span<const std::uint8_t> DataOf(const MidiEvent& event) const;
};

struct MidiReadResult {
    std::optional<MidiFile> file; // set only when the whole file was read
    std::string error;            // why it was refused, to be shown with the file's name
};

// Files larger than this are refused before they are read.
inline constexpr std::size_t MaxMidiFileBytes = std::size_t{256} << 20;

// Reads a Standard MIDI File image. Read: running status (also across system exclusive and meta
// events), system exclusive messages, every meta event, chunks of unknown type (skipped), and
// anything after the last track chunk the header announces (ignored); bytes of a track chunk after
// its End of Track are ignored. Refused with the reason: format 2 and SMPTE divisions, and a file
// that lies, naming the byte offset where it does: a chunk longer than the file, fewer track
// chunks than announced, a variable-length quantity that does not end within four bytes or within
// its chunk, an event whose data the chunk cuts off, a data byte without a status, a status that
// cannot stand in a file (0xF1..0xFE but 0xF7), a data byte above 127. Any input is safe to give.
MidiReadResult ParseMidi(std::vector<std::uint8_t> bytes);

// Reads the file at `path` and parses it as ParseMidi does; an unreadable file is refused with the
// system's reason.
MidiReadResult ReadMidiFile(const std::string& path);

} // namespace tolvane
