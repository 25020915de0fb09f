#pragma once

#include "midi/short_message.h"

#include <RtMidi.h>

#include <array>
#include <cstddef>
#include <string>

namespace tolvane {

// Sends `message` through an open RtMidi output with as many bytes as its status carries; a
// failure is kept in `lastError` instead of being thrown at the sender.
inline void SendThroughRtMidi(RtMidiOut& out, ShortMessage message, std::string& lastError) {
    const std::array<unsigned char, 3> bytes{static_cast<unsigned char>(StatusOf(message)),
                                             static_cast<unsigned char>(Data1Of(message)),
                                             static_cast<unsigned char>(Data2Of(message))};
    try {
        out.sendMessage(bytes.data(), static_cast<std::size_t>(ShortMessageLength(message)));
    } catch (const RtMidiError& error) {
        lastError = error.getMessage();
    }
}

} // namespace tolvane
