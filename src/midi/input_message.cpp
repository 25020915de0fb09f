/*
 * Checks received bytes against the length their status byte implies, and packs only whole channel
 * voice messages.
 */
#include "midi/input_message.h"

namespace tolvane {

std::optional<ShortMessage> InputMessageFromBytes(const unsigned char* bytes, std::size_t count) {
    if (bytes == nullptr || count == 0) {
        return std::nullopt;
    }
    const int status = bytes[0];
    // Below 0x80 is a data byte; 0xF0 and up are system messages.
    if (status < 0x80 || status >= 0xF0) {
        return std::nullopt;
    }
    // A message with only its status set is enough for ShortMessageLength, so the expected count
    // follows from the status alone.
    const ShortMessage shape = PackShortMessage(status, 0);
    if (count != static_cast<std::size_t>(ShortMessageLength(shape))) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < count; ++i) {
        if (bytes[i] >= 0x80) {
            return std::nullopt;
        }
    }
    // A two-byte message such as a program change gets 0 as its second data byte.
    return PackShortMessage(status, bytes[1], count == 3 ? bytes[2] : 0);
}

} // namespace tolvane
