#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace tolvane {

// A MIDI short message packed into 32 bits: the status byte in the low byte, the first data byte
// in the second and the second data byte in the third.
using ShortMessage = std::uint32_t;

constexpr ShortMessage PackShortMessage(int status, int data1, int data2 = 0) {
    return static_cast<ShortMessage>((status & 0xFF) | ((data1 & 0x7F) << 8) |
                                     ((data2 & 0x7F) << 16));
}

constexpr ShortMessage NoteOnMessage(int channel, int key, int velocity) {
    return PackShortMessage(0x90 + channel, key, velocity);
}
constexpr ShortMessage NoteOffMessage(int channel, int key) {
    return PackShortMessage(0x80 + channel, key, 0);
}
constexpr ShortMessage ControlChangeMessage(int channel, int controller, int value) {
    return PackShortMessage(0xB0 + channel, controller, value);
}
constexpr ShortMessage ProgramChangeMessage(int channel, int program) {
    return PackShortMessage(0xC0 + channel, program);
}

constexpr int StatusOf(ShortMessage m) {
    return static_cast<int>(m & 0xFF);
}
constexpr int Data1Of(ShortMessage m) {
    return static_cast<int>((m >> 8) & 0xFF);
}
constexpr int Data2Of(ShortMessage m) {
    return static_cast<int>((m >> 16) & 0xFF);
}

// The number of bytes a message with this status carries (1 to 3).
constexpr int ShortMessageLength(ShortMessage m) {
    const int kind = StatusOf(m) & 0xF0;
    return (kind == 0xC0 || kind == 0xD0) ? 2 : 3;
}

// The message's bytes as a MIDI monitor shows them: "90 3C 7F", "C0 28".
inline std::string ShortMessageHex(ShortMessage m) {
    char text[16];
    if (ShortMessageLength(m) == 2) {
        std::snprintf(text, sizeof text, "%02X %02X", StatusOf(m), Data1Of(m));
    } else {
        std::snprintf(text, sizeof text, "%02X %02X %02X", StatusOf(m), Data1Of(m), Data2Of(m));
    }
    return text;
}

// Where short messages go: the open output, or a recorder in tests.
class ShortMessageSink {
public:
    virtual ~ShortMessageSink() = default;
    virtual void SendShortMessage(ShortMessage message) = 0;

    // A message of play with the time it is due on the song's grid; it comes at that time or a
    // little after. A sink that can place a message in time (the built-in synthesizer, in its
    // output stream) sounds it a fixed latency after `due`, however late it arrived; any other
    // sends it at once.
    virtual void SendTimedMessage(ShortMessage message, std::chrono::steady_clock::time_point due) {
        (void)due;
        SendShortMessage(message);
    }
};

} // namespace tolvane
