#pragma once

#include <array>
#include <cstddef>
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
inline constexpr std::uint8_t TrackNameType = 0x03;
inline constexpr std::uint8_t EndOfTrackType = 0x2F;
inline constexpr std::uint8_t SetTempoType = 0x51;
inline constexpr std::uint8_t TimeSignatureType = 0x58;

// The kinds of channel message, by the high half of their status byte less 8.
inline constexpr int ChannelMessageKinds = 7;
inline constexpr int KindOf(std::uint8_t status) {
    return (status >> 4) - 8;
}

// One event of a track chunk as it is read. Running status is resolved: every channel message
// carries its own status byte.
struct MidiEvent {
    std::uint64_t Tick = 0;  // from the chunk's start
    std::uint8_t Status = 0; // 0x80..0xEF a channel message, 0xF0 or 0xF7 system exclusive,
                             // 0xFF a meta event
    std::uint8_t Data1 = 0;  // a channel message's first data byte; a meta event's type
    std::uint8_t Data2 = 0;  // a channel message's second data byte (0 for those with one)
    std::span<const std::uint8_t> Data; // a system exclusive or meta event's data, in the file
};

// What the reader mended in a file that the common readers take as it is.
struct MidiMending {
    // System common and real-time messages (0xF1..0xF6, 0xF8..0xFE) inside a track chunk, which
    // have no place in a file: skipped with their data.
    int StraySystemBytes = 0;
    // Data bytes above 127 where a data byte was due, read as 127, by the kind of their message.
    std::array<int, ChannelMessageKinds> Clipped{};

    bool operator==(const MidiMending&) const = default;
};

// Where a track chunk's events lie in the file: bytes [Begin, End).
struct MidiChunk {
    std::uint32_t Begin = 0;
    std::uint32_t End = 0;
};

// A Standard MIDI File of format 0 or 1 with a ticks-per-quarter-note division, read whole and
// found sound. It keeps the file's bytes and where its track chunks lie; MidiTrackReader decodes
// their events on demand, so that reading costs little more memory than the file's size.
struct MidiFile {
    int Format = 0;
    int Division = 0;              // ticks per quarter note, 1..32767
    std::vector<MidiChunk> Tracks; // the track chunks in file order; other chunks are skipped
    std::string Bytes;             // the whole file
    MidiMending Mended;
};

struct MidiReadResult {
    std::optional<MidiFile> file; // set only when the whole file was read
    std::string error;            // why it was refused, to be shown with the file's name
};

// Files larger than this are refused before they are read: no MIDI file of music comes near it,
// and the import's memory stays bounded.
inline constexpr std::size_t MaxMidiFileBytes = std::size_t{64} << 20;

// Reads a Standard MIDI File image. Read: running status (also across system exclusive and meta
// events), system exclusive messages, every meta event, chunks of unknown type (skipped), and
// anything after the last track chunk the header announces (ignored); bytes of a track chunk after
// its End of Track are ignored. Mended as the common readers do, and counted in `Mended`: a
// system common or real-time status byte inside a track is skipped with its data (0xF1 and 0xF3:
// one byte, 0xF2: two, 0xF6 and 0xF8..0xFE: none; a system common byte ends running status, a
// real-time byte leaves it), and a data byte above 127 where a data byte is due is taken as 127.
// Refused with the reason: format 2 and SMPTE divisions, and a file that lies, naming the byte
// offset where it does: a chunk longer than the file, fewer track chunks than announced, a
// variable-length quantity that does not end within four bytes or within its chunk, an event whose
// data the chunk cuts off, a data byte without a status, an undefined status (0xF4, 0xF5). Any
// input is safe to give.
MidiReadResult ParseMidi(std::string bytes);
MidiReadResult ParseMidi(std::span<const std::uint8_t> bytes);

// Reads the file at `path` and parses it as ParseMidi does; an unreadable file is refused with the
// system's reason.
MidiReadResult ReadMidiFile(const std::string& path);

// Decodes the events of one track chunk in order, one at a time.
class MidiTrackReader {
public:
    // Track chunk `track` of a file ParseMidi read.
    MidiTrackReader(const MidiFile& file, std::size_t track);
    // Bytes [begin, end) of `file` hold a track chunk's events.
    MidiTrackReader(std::span<const std::uint8_t> file, std::size_t begin, std::size_t end);

    // The next event; false after the chunk's End of Track or its last event. On a file ParseMidi
    // read, nothing else can happen.
    bool Next(MidiEvent& event) { return Quick(event) || Read(event, nullptr, nullptr); }

    // As Next, also counting into `mended` what was mended; false with `error` set (and Faulted)
    // where the chunk lies.
    bool Read(MidiEvent& event, MidiMending* mended, std::string* error);
    bool Faulted() const { return faulted_; }

    // The tick reached: once Next returned false, the chunk's end (its End of Track's tick, or
    // that of its last event).
    std::uint64_t Tick() const { return tick_; }

private:
    // Reads the commonest event, a channel message after a one-byte delta time with nothing to
    // mend, where the chunk surely holds it; false leaves everything else to Read.
    bool Quick(MidiEvent& event) {
        if (done_ || end_ - at_ < 4 || bytes_[at_] > 0x7F) {
            return false;
        }
        const std::uint8_t* const p = bytes_.data() + at_;
        const bool running = p[1] < 0x80;
        const std::uint8_t status = running ? running_ : p[1];
        if (status < 0x80 || status >= 0xF0) {
            return false;
        }
        const int kind = status & 0xF0;
        const int count = kind == 0xC0 || kind == 0xD0 ? 1 : 2;
        const std::uint8_t* const data = p + (running ? 1 : 2);
        const std::uint8_t second = count == 2 ? data[1] : 0;
        if ((data[0] | second) > 0x7F) {
            return false;
        }
        tick_ += p[0];
        event = MidiEvent{tick_, status, data[0], second, {}};
        running_ = status;
        at_ += static_cast<std::size_t>(data - p + count);
        return true;
    }

    bool ReadEvent(MidiEvent& event, MidiMending* mended, std::string* error);
    bool ReadStatus(std::uint8_t& status, std::string* error);
    bool ReadQuantity(std::uint32_t& value, std::string* error);
    bool ReadChannelData(std::size_t eventAt, MidiEvent& event, MidiMending* mended,
                         std::string* error);
    bool ReadVariableData(std::size_t eventAt, MidiEvent& event, const char* what,
                          std::string* error);
    bool SkipSystemData(std::size_t eventAt, std::uint8_t status, std::string* error);
    bool Fault(std::string* error, std::string text);

    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    std::size_t end_ = 0;
    std::uint64_t tick_ = 0;
    std::uint8_t running_ = 0;
    bool done_ = false;
    bool faulted_ = false;
};

} // namespace tolvane
