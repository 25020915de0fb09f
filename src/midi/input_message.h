#pragma once

#include "midi/short_message.h"

#include <cstddef>
#include <optional>

namespace tolvane {

// The short message of a message a MIDI input received, given as its bytes: a channel voice
// message (note off and on, key and channel pressure, controller, program, pitch bend) of its own
// length with every data byte below 128. Nothing for anything else: system exclusive, clock and
// the other system messages, a data byte where the status belongs, a message cut short or too long.
std::optional<ShortMessage> InputMessageFromBytes(const unsigned char* bytes, std::size_t count);

} // namespace tolvane
