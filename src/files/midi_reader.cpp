#include "files/midi_reader.h"

#include "files/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string_view>
#include <system_error>
#include <utility>

namespace tolvane {
namespace {

constexpr std::uint32_t HeaderLength = 6;
constexpr std::size_t ChunkHeaderBytes = 8;
constexpr int MaxQuantityBytes = 4;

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

class Reader {
public:
    explicit Reader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

    std::uint32_t Big32(std::size_t at) const {
        return std::uint32_t{bytes_[at]} << 24 | std::uint32_t{bytes_[at + 1]} << 16 |
               std::uint32_t{bytes_[at + 2]} << 8 | bytes_[at + 3];
    }
    int Big16(std::size_t at) const { return bytes_[at] << 8 | bytes_[at + 1]; }
    std::size_t Size() const { return bytes_.size(); }
    // Whether the four bytes at `at`, which the caller has made sure of, name a chunk of type `id`.
    bool IsChunk(std::size_t at, std::string_view id) const {
        return std::equal(id.begin(), id.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at));
    }

    // Reads one track chunk's data, bytes [begin, end), into `track`; false with `error` set when
    // the chunk lies.
    bool ReadTrack(std::size_t begin, std::size_t end, MidiTrack& track, std::string& error) {
        // The shortest event, a delta time and one data byte in running status, takes two bytes;
        // most take three or more.
        track.Events.reserve((end - begin) / 3);
        std::size_t at = begin;
        std::uint64_t tick = 0;
        std::uint8_t running = 0;
        while (at < end) {
            std::uint32_t delta = 0;
            if (!ReadQuantity(at, end, delta, error)) {
                return false;
            }
            tick += delta;
            if (at >= end) {
                error = At(at) + "an event without data: its track chunk ends after the delta time";
                return false;
            }
            MidiEvent event;
            event.Tick = tick;
            const std::size_t eventAt = at;
            if (!ReadStatus(at, running, event.Status, error)) {
                return false;
            }
            if (event.Status < SysExStatus) {
                running = event.Status;
            }
            if (!ReadEventData(at, end, eventAt, event, error)) {
                return false;
            }
            track.Events.push_back(event);
            if (event.Status == MetaStatus && event.Data1 == EndOfTrackType) {
                break; // what the chunk holds after its end is not read
            }
        }
        track.EndTick = tick;
        return true;
    }

private:
    // The status of the event at `at`, or the running status when a data byte comes first (the data
    // then follow at once); false with `error` set when there is no running status to take.
    bool ReadStatus(std::size_t& at, std::uint8_t running, std::uint8_t& status,
                    std::string& error) const {
        status = bytes_[at];
        if (status >= 0x80) {
            ++at;
            return true;
        }
        if (running == 0) {
            error = At(at) + "a data byte (" + Hex(status) + ") with no status before it";
            return false;
        }
        status = running;
        return true;
    }

    // Reads what follows the status of `event`, which began at `eventAt`: a channel message's data
    // bytes, a system exclusive message's length, or a meta event's type and length. False with
    // `error` set when the status cannot stand in a file or the chunk cuts the event off.
    bool ReadEventData(std::size_t& at, std::size_t end, std::size_t eventAt, MidiEvent& event,
                       std::string& error) {
        const std::uint8_t status = event.Status;
        if (status < SysExStatus) {
            return ReadChannelData(at, end, eventAt, event, error);
        }
        if (status == SysExStatus || status == SysExEscapeStatus) {
            return ReadVariableData(at, end, eventAt, event, "system exclusive message", error);
        }
        if (status != MetaStatus) {
            error = At(eventAt) + "the status byte " + Hex(status) + " cannot stand in a MIDI file";
            return false;
        }
        if (at >= end) {
            error = At(eventAt) + "a meta event without its type: its track chunk ends at byte " +
                    std::to_string(end);
            return false;
        }
        event.Data1 = bytes_[at++];
        return ReadVariableData(at, end, eventAt, event, "meta event", error);
    }

    // A variable-length quantity: seven bits a byte, most significant first, every byte but the
    // last with its top bit set; at most four bytes.
    bool ReadQuantity(std::size_t& at, std::size_t end, std::uint32_t& value, std::string& error) {
        const std::size_t start = at;
        value = 0;
        for (int i = 0; i < MaxQuantityBytes; ++i) {
            if (at >= end) {
                error = At(start) +
                        "a variable-length number runs past the end of its track "
                        "chunk at byte " +
                        std::to_string(end);
                return false;
            }
            const std::uint8_t byte = bytes_[at++];
            value = value << 7 | (byte & 0x7Fu);
            if ((byte & 0x80) == 0) {
                return true;
            }
        }
        error = At(start) + "a variable-length number that does not end within four bytes";
        return false;
    }

    bool ReadChannelData(std::size_t& at, std::size_t end, std::size_t eventAt, MidiEvent& event,
                         std::string& error) {
        const int count = DataBytesOf(event.Status);
        if (end - at < static_cast<std::size_t>(count)) {
            error = At(eventAt) + "an event without its data: its track chunk ends at byte " +
                    std::to_string(end);
            return false;
        }
        for (int i = 0; i < count; ++i) {
            const std::uint8_t byte = bytes_[at];
            if (byte >= 0x80) {
                error = At(at) + "the data byte " + Hex(byte) + " is above 127";
                return false;
            }
            (i == 0 ? event.Data1 : event.Data2) = byte;
            ++at;
        }
        return true;
    }

    bool ReadVariableData(std::size_t& at, std::size_t end, std::size_t eventAt, MidiEvent& event,
                          const char* what, std::string& error) {
        const std::size_t lengthAt = at;
        std::uint32_t length = 0;
        if (!ReadQuantity(at, end, length, error)) {
            return false;
        }
        if (end - at < length) {
            error = At(eventAt) + "a " + what + " of " + std::to_string(length) +
                    " bytes, but its track chunk ends at byte " + std::to_string(end);
            return false;
        }
        event.LengthAt = static_cast<std::uint32_t>(lengthAt);
        at += length;
        return true;
    }

    const std::vector<std::uint8_t>& bytes_;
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
bool ReadHeader(const Reader& reader, Header& header, std::string& error) {
    const std::size_t size = reader.Size();
    if (size < ChunkHeaderBytes || !reader.IsChunk(0, "MThd")) {
        error = "the file is not a Standard MIDI File: it does not begin with \"MThd\"";
        return false;
    }
    header.Length = reader.Big32(4);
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
    header.Format = reader.Big16(8);
    header.TrackCount = reader.Big16(10);
    header.Division = reader.Big16(12);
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

// Reads the `trackCount` track chunks from the chunks that begin at `at`, skipping chunks of other
// types; false with `error` set when a chunk lies or the file ends before the last of them.
bool ReadTrackChunks(Reader& reader, std::size_t at, int trackCount, std::vector<MidiTrack>& tracks,
                     std::string& error) {
    const std::size_t size = reader.Size();
    tracks.reserve(static_cast<std::size_t>(trackCount));
    while (static_cast<int>(tracks.size()) < trackCount) {
        if (size - at < ChunkHeaderBytes) {
            error = "the file ends at byte " + std::to_string(size) + " after " +
                    std::to_string(tracks.size()) + " of the " + std::to_string(trackCount) +
                    " track chunks its header announces";
            return false;
        }
        const std::uint32_t length = reader.Big32(at + 4);
        if (size - at - ChunkHeaderBytes < length) {
            error = At(at) + "the chunk there claims " + std::to_string(length) +
                    " bytes, but the file ends at byte " + std::to_string(size);
            return false;
        }
        const std::size_t data = at + ChunkHeaderBytes;
        if (reader.IsChunk(at, "MTrk")) {
            MidiTrack track;
            track.Offset = static_cast<std::uint32_t>(at);
            if (!reader.ReadTrack(data, data + length, track, error)) {
                return false;
            }
            tracks.push_back(std::move(track));
        }
        at = data + length;
    }
    return true;
}

MidiReadResult Refused(std::string reason) {
    return {std::nullopt, std::move(reason)};
}

MidiReadResult RefusedAsTooLarge() {
    return Refused("the file is larger than any MIDI file that can be imported (more than " +
                   std::to_string(MaxMidiFileBytes >> 20) + " MB)");
}

} // namespace

std::span<const std::uint8_t> MidiFile::DataOf(const MidiEvent& event) const {
    std::size_t at = event.LengthAt;
    std::uint32_t length = 0;
    for (int i = 0; i < MaxQuantityBytes; ++i) {
        const std::uint8_t byte = Bytes[at++];
        length = length << 7 | (byte & 0x7Fu);
        if ((byte & 0x80) == 0) {
            break;
        }
    }
    return std::span<const std::uint8_t>(Bytes).subspan(at, length);
}

MidiReadResult ParseMidi(std::vector<std::uint8_t> bytes) {
    if (bytes.size() > MaxMidiFileBytes) {
        return RefusedAsTooLarge();
    }
    Reader reader(bytes);
    Header header;
    std::string error;
    if (!ReadHeader(reader, header, error) || !CheckImportable(header, error)) {
        return Refused(std::move(error));
    }
    MidiFile file;
    file.Format = header.Format;
    file.Division = header.Division;
    if (!ReadTrackChunks(reader, ChunkHeaderBytes + header.Length, header.TrackCount, file.Tracks,
                         error)) {
        return Refused(std::move(error));
    }
    file.Bytes = std::move(bytes);
    return {std::move(file), {}};
}

MidiReadResult ReadMidiFile(const std::string& path) {
    const ReadFile file = ReadRegularFile(path, MaxMidiFileBytes);
    if (file.tooLarge) {
        return RefusedAsTooLarge();
    }
    if (!file.error.empty()) {
        return Refused(file.error);
    }
    return ParseMidi(std::vector<std::uint8_t>(file.bytes.begin(), file.bytes.end()));
}

} // namespace tolvane
