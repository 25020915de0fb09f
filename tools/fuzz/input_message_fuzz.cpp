// libFuzzer target for the messages a MIDI input receives: the bytes are cut into messages, each
// led by its length byte, as the input's library hands them over. Whatever they hold, a message
// kept must be a channel voice message whose bytes are exactly those received, and anything else
// must be left out.
#include "midi/input_message.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

void Check(const std::uint8_t* bytes, std::size_t count) {
    const std::optional<tolvane::ShortMessage> message =
        tolvane::InputMessageFromBytes(bytes, count);
    if (!message) {
        return;
    }
    const int status = tolvane::StatusOf(*message);
    Require(status >= 0x80 && status < 0xF0, "a message kept that is no channel voice message");
    const auto length = static_cast<std::size_t>(tolvane::ShortMessageLength(*message));
    Require(length == count, "a message kept of another length than received");
    const int kept[3] = {status, tolvane::Data1Of(*message), tolvane::Data2Of(*message)};
    for (std::size_t i = 0; i < 3; ++i) {
        Require(kept[i] == (i < count ? bytes[i] : 0), "a message kept with other bytes");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Check(data, size);
    for (std::size_t at = 0; at < size;) {
        const std::size_t length = data[at] % 8;
        const std::size_t start = at + 1;
        const std::size_t count = length < size - start ? length : size - start;
        Check(count == 0 ? nullptr : data + start, count);
        at = start + count;
    }
    return 0;
}
