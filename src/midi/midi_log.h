#pragma once

#include "midi/short_message.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

namespace tolvane {

// The MIDI monitor file: one line per message, appended and flushed at once so that a reader sees
// each message as it is sent. A line is the time since program start in milliseconds with three
// decimals, then the message's bytes in two-digit upper-case hex: "1234.567 90 3C 7F".
// Not thread-safe; MidiOutput serialises the writes.
class MidiLog {
public:
    using Clock = std::function<std::chrono::microseconds()>; // time since program start

    // A file that cannot be opened leaves the log closed: writes then do nothing.
    MidiLog(const std::string& path, Clock sinceStart);
    ~MidiLog();
    MidiLog(const MidiLog&) = delete;
    MidiLog& operator=(const MidiLog&) = delete;

    bool IsOpen() const { return file_ != nullptr; }
    void Write(ShortMessage message);

    // The line of a message at a time, without its line end.
    static std::string FormatLine(std::chrono::microseconds sinceStart, ShortMessage message);

private:
    std::FILE* file_ = nullptr;
    Clock sinceStart_;
};

} // namespace tolvane
