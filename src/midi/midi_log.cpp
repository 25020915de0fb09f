/*
 * Appends one line per MIDI message to a file opened in append mode and flushes it at once,
 * stamping each line with the clock given at construction; a file that failed to open turns every
 * write into nothing.
 */
#include "midi/midi_log.h"

#include <algorithm>
#include <utility>

namespace tolvane {

MidiLog::MidiLog(const std::string& path, Clock sinceStart)
    : file_(std::fopen(path.c_str(), "a")), sinceStart_(std::move(sinceStart)) {}

MidiLog::~MidiLog() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

void MidiLog::Write(ShortMessage message) {
    if (file_ == nullptr) {
        return;
    }
    const std::string line = FormatLine(sinceStart_(), message) + '\n';
    std::fputs(line.c_str(), file_);
    std::fflush(file_);
}

std::string MidiLog::FormatLine(std::chrono::microseconds sinceStart, ShortMessage message) {
    // Negative times clamp to zero; the microseconds split into milliseconds and a zero-padded
    // three-digit remainder, so 1234567 becomes "1234.567 ".
    const long long micros = std::max<long long>(sinceStart.count(), 0);
    char time[32];
    std::snprintf(time, sizeof time, "%lld.%03lld ", micros / 1000, micros % 1000);
    return time + ShortMessageHex(message);
}

} // namespace tolvane
