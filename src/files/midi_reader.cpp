#include "files/midi_reader.h"

#include "files/regular_file.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <utility>

namespace tolvane {
namespace {

constexpr std::uint32_t HeaderLength = 6;
constexpr std::size_t ChunkHeaderBytes = 8;
constexpr int MaxQuantityBytes = 4;
constexpr std::uint8_t HighestData = 0x7F;

std::string Hex(std::uint8_t byte) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", byte);
    return text;
}

std::string At(std::size_t offset) {
    return "the file is damaged at byte " + std::to_string(offset) + ": ";
}

// The number of data bytes of a channel message.
int DataBytesOf(std::uint8_t status) {
    const int kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

// A system common (0xF1..0xF6) or real-time (0xF8..0xFE) status: messages of a live MIDI line,
// which a file has no place for.
bool IsSystemMessage(std::uint8_t status) {
    return status > SysExStatus && status < MetaStatus && status != SysExEscapeStatus;
}

bool IsRealTime(std::uint8_t status) {
    return status >= 0xF8;
}

// The data bytes that follow a system message's status; none for the undefined 0xF4 and 0xF5.
std::optional<int> SystemDataBytesOf(std::uint8_t status) {
    switch (status) {
    case 0xF1:
    case 0xF3:
        return 1;
    case 0xF2:
        return 2;
    case 0xF4:
    case 0xF5:
        return std::nullopt;
    default:
        return 0;
    }
}

std::span<const std::uint8_t> AsBytes(const std::string& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

} // namespace

MidiTrackReader::MidiTrackReader(const MidiFile& file, std::size_t track)
    : MidiTrackReader(AsBytes(file.Bytes), file.Tracks[track].Begin, file.Tracks[track].End) {}

MidiTrackReader::MidiTrackReader(std::span<const std::uint8_t> file, std::size_t begin,
                                 std::size_t end)
    : bytes_(file), at_(begin), end_(end) {}

bool MidiTrackReader::Fault(std::string* error, std::string text) {
    faulted_ = true;
    done_ = true;
    if (error != nullptr) {
        *error = std::move(text);
    }
    return false;
}

bool MidiTrackReader::Read(MidiEvent& event, MidiMending* mended, std::string* error) {
    if (Quick(event)) {
        return true;
    }
    while (!done_ && at_ < end_) {
        if (!ReadEvent(event, mended, error)) {
            if (faulted_) {
                return false;
            }
            continue; // a system message was skipped
        }
        if (event.Status == MetaStatus && event.Data1 == EndOfTrackType) {
            done_ = true; // what the chunk holds after its end is not read
        }
        return true;
    }
    done_ = true;
    return false;
}

// Reads the event at the reading place into `event`; false when the chunk lies there (Faulted) or
// the event was a system message, skipped.
bool MidiTrackReader::ReadEvent(MidiEvent& event, MidiMending* mended, std::string* error) {
    std::uint32_t delta = 0;
    if (!ReadQuantity(delta, error)) {
        return false;
    }
    tick_ += delta;
    if (at_ >= end_) {
        return Fault(error,
                     At(at_) + "an event without data: its track chunk ends after the delta time");
    }
    const std::size_t eventAt = at_;
    std::uint8_t status = 0;
    if (!ReadStatus(status, error)) {
        return false;
    }
    if (IsSystemMessage(status)) {
        if (SkipSystemData(eventAt, status, error) && mended != nullptr) {
            ++mended->StraySystemBytes;
        }
        return false;
    }
    event = MidiEvent{};
    event.Tick = tick_;
    event.Status = status;
    if (status < SysExStatus) {
        running_ = status;
        return ReadChannelData(eventAt, event, mended, error);
    }
    if (status == SysExStatus || status == SysExEscapeStatus) {
        return ReadVariableData(eventAt, event, "system exclusive message", error);
    }
    if (at_ >= end_) {
        return Fault(error, At(eventAt) +
                                "a meta event without its type: its track chunk ends at byte " +
                                std::to_string(end_));
    }
    event.Data1 = bytes_[at_++];
    return ReadVariableData(eventAt, event, "meta event", error);
}

// The status of the event at the reading place, or the running status when a data byte comes first
// (the data then follow at once); false with `error` set when there is no running status to take.
bool MidiTrackReader::ReadStatus(std::uint8_t& status, std::string* error) {
    status = bytes_[at_];
    if (status > HighestData) {
        ++at_;
        return true;
    }
    if (running_ == 0) {
        return Fault(error, At(at_) + "a data byte (" + Hex(status) + ") with no status before it");
    }
    status = running_;
    return true;
}

// A variable-length quantity: seven bits a byte, most significant first, every byte but the last
// with its top bit set; at most four bytes.
bool MidiTrackReader::ReadQuantity(std::uint32_t& value, std::string* error) {
    const std::size_t start = at_;
    value = 0;
    for (int i = 0; i < MaxQuantityBytes; ++i) {
        if (at_ >= end_) {
            return Fault(error, At(start) +
                                    "a variable-length number runs past the end of its track "
                                    "chunk at byte " +
                                    std::to_string(end_));
        }
        const std::uint8_t byte = bytes_[at_++];
        value = value << 7 | (byte & 0x7Fu);
        if ((byte & 0x80) == 0) {
            return true;
        }
    }
    return Fault(error, At(start) + "a variable-length number that does not end within four bytes");
}

bool MidiTrackReader::ReadChannelData(std::size_t eventAt, MidiEvent& event, MidiMending* mended,
                                      std::string* error) {
    const int count = DataBytesOf(event.Status);
    if (end_ - at_ < static_cast<std::size_t>(count)) {
        return Fault(error, At(eventAt) +
                                "an event without its data: its track chunk ends at byte " +
                                std::to_string(end_));
    }
    for (int i = 0; i < count; ++i) {
        std::uint8_t byte = bytes_[at_++];
        if (byte > HighestData) {
            byte = HighestData;
            if (mended != nullptr) {
                ++mended->Clipped[static_cast<std::size_t>(KindOf(event.Status))];
            }
        }
        (i == 0 ? event.Data1 : event.Data2) = byte;
    }
    return true;
}

bool MidiTrackReader::ReadVariableData(std::size_t eventAt, MidiEvent& event, const char* what,
                                       std::string* error) {
    std::uint32_t length = 0;
    if (!ReadQuantity(length, error)) {
        return false;
    }
    if (end_ - at_ < length) {
        return Fault(error, At(eventAt) + "a " + what + " of " + std::to_string(length) +
                                " bytes, but its track chunk ends at byte " + std::to_string(end_));
    }
    event.Data = bytes_.subspan(at_, length);
    at_ += length;
    return true;
}

// Skips a system message's data; a system common message ends running status, a real-time one
// leaves it. False with `error` set for an undefined status or data the chunk cuts off.
bool MidiTrackReader::SkipSystemData(std::size_t eventAt, std::uint8_t status, std::string* error) {
    const std::optional<int> count = SystemDataBytesOf(status);
    if (!count) {
        return Fault(error, At(eventAt) + "the status byte " + Hex(status) +
                                " is undefined, so its length is unknown");
    }
    if (end_ - at_ < static_cast<std::size_t>(*count)) {
        return Fault(error, At(eventAt) +
                                "an event without its data: its track chunk ends at byte " +
                                std::to_string(end_));
    }
    at_ += static_cast<std::size_t>(*count);
    if (!IsRealTime(status)) {
        running_ = 0;
    }
    return true;
}

namespace {

class FileBytes {
public:
    explicit FileBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint32_t Big32(std::size_t at) const {
        return std::uint32_t{bytes_[at]} << 24 | std::uint32_t{bytes_[at + 1]} << 16 |
               std::uint32_t{bytes_[at + 2]} << 8 | bytes_[at + 3];
    }
    int Big16(std::size_t at) const { return bytes_[at] << 8 | bytes_[at + 1]; }
    std::size_t Size() const { return bytes_.size(); }
    std::span<const std::uint8_t> All() const { return bytes_; }
    // Whether the four bytes at `at`, which the caller has made sure of, name a chunk of type `id`.
    bool IsChunk(std::size_t at, std::string_view id) const {
        return std::equal(id.begin(), id.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at));
    }

private:
    std::span<const std::uint8_t> bytes_;
};

// The fields of the header chunk.
struct Header {
    std::uint32_t Length = 0; // of its data
    int Format = 0;
    int TrackCount = 0; // of the track chunks it announces
    int Division = 0;
};

// Reads the header chunk; false with `error` set when the file is not a Standard MIDI File or its
// header lies.
bool ReadHeader(const FileBytes& file, Header& header, std::string& error) {
    const std::size_t size = file.Size();
    if (size < ChunkHeaderBytes || !file.IsChunk(0, "MThd")) {
        error = "the file is not a Standard MIDI File: it does not begin with \"MThd\"";
        return false;
    }
    header.Length = file.Big32(4);
    if (header.Length < HeaderLength) {
        error = At(4) + "the header chunk is " + std::to_string(header.Length) +
                " bytes long; it needs 6";
        return false;
    }
    if (size - ChunkHeaderBytes < header.Length) {
        error = At(0) + "the header chunk claims " + std::to_string(header.Length) +
                " bytes, but the file ends at byte " + std::to_string(size);
        return false;
    }
    header.Format = file.Big16(8);
    header.TrackCount = file.Big16(10);
    header.Division = file.Big16(12);
    return true;
}

// False with `error` set when the file's format or its way of counting time cannot be imported.
bool CheckImportable(const Header& header, std::string& error) {
    const int division = header.Division;
    if (header.Format == 2) {
        error = "the file is of format 2, a set of independent sequences; only formats 0 and 1 "
                "can be imported";
        return false;
    }
    if (header.Format > 2) {
        error = "the file is of format " + std::to_string(header.Format) +
                ", which does not exist; only formats 0 and 1 can be imported";
        return false;
    }
    if ((division & 0x8000) != 0) {
        const int framesPerSecond = 256 - (division >> 8);
        error = "the file counts time in SMPTE frames (" + std::to_string(framesPerSecond) +
                " per second, " + std::to_string(division & 0xFF) +
                " ticks each), not in ticks per quarter note; only files with ticks per quarter "
                "note can be imported";
        return false;
    }
    if (division == 0) {
        error = At(12) + "a division of 0 ticks per quarter note";
        return false;
    }
    return true;
}

// Reads every event of a track chunk, counting into `mended` what was mended; false with `error`
// set where the chunk lies.
bool CheckTrack(const FileBytes& file, const MidiChunk& chunk, MidiMending& mended,
                std::string& error) {
    MidiTrackReader reader(file.All(), chunk.Begin, chunk.End);
    MidiEvent event;
    while (reader.Read(event, &mended, &error)) {
    }
    return !reader.Faulted();
}

// Finds the `trackCount` track chunks among the chunks that begin at `at`, skipping chunks of other
// types, and checks their events; false with `error` set when a chunk lies or the file ends before
// the last of them.
bool ReadTrackChunks(const FileBytes& file, std::size_t at, int trackCount, MidiFile& midi,
                     std::string& error) {
    const std::size_t size = file.Size();
    midi.Tracks.reserve(static_cast<std::size_t>(trackCount));
    while (static_cast<int>(midi.Tracks.size()) < trackCount) {
        if (size - at < ChunkHeaderBytes) {
            error = "the file ends at byte " + std::to_string(size) + " after " +
                    std::to_string(midi.Tracks.size()) + " of the " + std::to_string(trackCount) +
                    " track chunks its header announces";
            return false;
        }
        const std::uint32_t length = file.Big32(at + 4);
        if (size - at - ChunkHeaderBytes < length) {
            error = At(at) + "the chunk there claims " + std::to_string(length) +
                    " bytes, but the file ends at byte " + std::to_string(size);
            return false;
        }
        const std::size_t data = at + ChunkHeaderBytes;
        if (file.IsChunk(at, "MTrk")) {
            const MidiChunk chunk{static_cast<std::uint32_t>(data),
                                  static_cast<std::uint32_t>(data + length)};
            if (!CheckTrack(file, chunk, midi.Mended, error)) {
                return false;
            }
            midi.Tracks.push_back(chunk);
        }
        at = data + length;
    }
    return true;
}

MidiReadResult Refused(std::string reason) {
    return {std::nullopt, std::move(reason)};
}

MidiReadResult RefusedAsTooLarge() {
    return Refused("the file is larger than " + std::to_string(MaxMidiFileBytes >> 20) +
                   " MiB, the most a MIDI file to import may hold");
}

} // namespace

MidiReadResult ParseMidi(std::string bytes) {
    if (bytes.size() > MaxMidiFileBytes) {
        return RefusedAsTooLarge();
    }
    const FileBytes file(AsBytes(bytes));
    Header header;
    std::string error;
    if (!ReadHeader(file, header, error) || !CheckImportable(header, error)) {
        return Refused(std::move(error));
    }
    MidiFile midi;
    midi.Format = header.Format;
    midi.Division = header.Division;
    if (!ReadTrackChunks(file, ChunkHeaderBytes + header.Length, header.TrackCount, midi, error)) {
        return Refused(std::move(error));
    }
    midi.Bytes = std::move(bytes);
    return {std::move(midi), {}};
}

MidiReadResult ParseMidi(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > MaxMidiFileBytes) {
        return RefusedAsTooLarge();
    }
    return ParseMidi(std::string(bytes.begin(), bytes.end()));
}

MidiReadResult ReadMidiFile(const std::string& path) {
    ReadFile file = ReadRegularFile(path, MaxMidiFileBytes);
    if (file.tooLarge) {
        return RefusedAsTooLarge();
    }
    if (!file.error.empty()) {
        return Refused(std::move(file.error));
    }
    return ParseMidi(std::move(file.bytes));
}

} // namespace tolvane
