/*
 * Builds Standard MIDI File images byte by byte for tests. A Track collects events, each with its
 * delta time written in front. Chunk wraps any bytes in a four-letter type and a 32-bit big-endian
 * length. Header makes the MThd chunk, and MidiFileOf follows it with one MTrk chunk per Track, in
 * the order given. operator+ joins two byte images, for example to add further chunks after a
 * whole file.
 */
#pragma once

// Test helpers: Standard MIDI File images written byte by byte, for the reader's and the import's
// tests.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::testing_midi {

using Bytes = std::vector<std::uint8_t>;

// Writes a variable-length quantity: seven bits per byte, most significant group first, with the
// high bit set on every byte but the last. For example, 200 splits into the groups 0x48 and 0x01
// and is written as 0x81 0x48; zero is written as the single byte 0x00. Five groups cover all 32
// bits.
inline void AppendQuantity(Bytes& out, std::uint32_t value) {
    std::uint8_t groups[5];
    int count = 0;
    do {
        groups[count++] = static_cast<std::uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (count > 1) {
        out.push_back(static_cast<std::uint8_t>(groups[--count] | 0x80));
    }
    out.push_back(groups[0]);
}

// Writes the low `bytes` bytes of value, most significant first, and drops any higher bits; for
// example, 500000 in three bytes is 07 A1 20.
inline void AppendBig(Bytes& out, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// The events of one track chunk, each after its delta time.
class Track {
public:
    // Any bytes after a delta time, as they stand.
    Track& Raw(std::uint32_t delta, std::initializer_list<std::uint8_t> bytes) {
        AppendQuantity(data_, delta);
        data_.insert(data_.end(), bytes);
        return *this;
    }
    Track& On(std::uint32_t delta, int channel, int key, int velocity = 100) {
        // The channel is ORed into the status byte's low nibble, so it must be 0–15.
        return Raw(delta, {Byte(0x90 | channel), Byte(key), Byte(velocity)});
    }
    Track& Off(std::uint32_t delta, int channel, int key) {
        // Written as a note-on status 0x80 with velocity 0.
        return Raw(delta, {Byte(0x80 | channel), Byte(key), 0});
    }
    Track& Program(std::uint32_t delta, int channel, int program) {
        return Raw(delta, {Byte(0xC0 | channel), Byte(program)});
    }
    Track& Controller(std::uint32_t delta, int channel, int number, int value) {
        return Raw(delta, {Byte(0xB0 | channel), Byte(number), Byte(value)});
    }
    // A meta event is 0xFF, its type, the payload length as a variable-length quantity, and then
    // the payload.
    Track& Meta(std::uint32_t delta, int type, const Bytes& payload) {
        AppendQuantity(data_, delta);
        data_.push_back(0xFF);
        data_.push_back(Byte(type));
        AppendQuantity(data_, static_cast<std::uint32_t>(payload.size()));
        data_.insert(data_.end(), payload.begin(), payload.end());
        return *this;
    }
    Track& Tempo(std::uint32_t delta, std::uint32_t microsPerQuarter) {
        Bytes payload;
        AppendBig(payload, microsPerQuarter, 3);
        return Meta(delta, 0x51, payload);
    }
    Track& Name(std::string_view name) { return Meta(0, 0x03, Bytes(name.begin(), name.end())); }
    // Nothing else writes the end-of-track event, so a test must call this itself.
    Track& End(std::uint32_t delta = 0) { return Meta(delta, 0x2F, {}); }

    const Bytes& Data() const { return data_; }

private:
    // Keeps only the low eight bits of value.
    static std::uint8_t Byte(int value) { return static_cast<std::uint8_t>(value); }
    Bytes data_;
};

// A chunk: its four-letter type, its length and its data.
inline Bytes Chunk(std::string_view type, const Bytes& data) {
    Bytes out(type.begin(), type.end());
    AppendBig(out, static_cast<std::uint32_t>(data.size()), 4);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Format, track count and division are each 16-bit big-endian, so the header data is always six
// bytes long.
inline Bytes Header(int format, int trackCount, int division) {
    Bytes data;
    AppendBig(data, static_cast<std::uint32_t>(format), 2);
    AppendBig(data, static_cast<std::uint32_t>(trackCount), 2);
    AppendBig(data, static_cast<std::uint32_t>(division), 2);
    return Chunk("MThd", data);
}

// A whole file: the header announcing as many track chunks as `tracks` holds.
inline Bytes MidiFileOf(int format, int division, const std::vector<Track>& tracks) {
    Bytes out = Header(format, static_cast<int>(tracks.size()), division);
    for (const Track& track : tracks) {
        const Bytes chunk = Chunk("MTrk", track.Data());
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return out;
}

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace tolvane::testing_midi
