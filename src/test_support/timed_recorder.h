#pragma once

#include "midi/short_message.h"
#include "playback/play_clock.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace tolvane {

// A sink for tests that writes each message, and any note the test adds, as one line of text with
// its time in milliseconds since `zero`: "125: 90 3C 7F". Safe to use from several threads.
class TimedRecorder : public ShortMessageSink {
public:
    explicit TimedRecorder(PlayClock& clock, PlayClock::TimePoint zero = {})
        : clock_(clock), zero_(zero) {}

    void SendShortMessage(ShortMessage message) override {
        std::lock_guard lock(mutex_);
        messages_.push_back(message);
        lines_.push_back(Stamp() + ShortMessageHex(message));
    }

    void Note(const std::string& what) {
        std::lock_guard lock(mutex_);
        lines_.push_back(Stamp() + what);
    }

    std::vector<std::string> Lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

    std::vector<ShortMessage> Messages() const {
        std::lock_guard lock(mutex_);
        return messages_;
    }

private:
    std::string Stamp() {
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(clock_.Now() - zero_).count();
        return std::to_string(ms) + ": ";
    }

    PlayClock& clock_;
    PlayClock::TimePoint zero_;
    mutable std::mutex mutex_;
    std::vector<ShortMessage> messages_;
    std::vector<std::string> lines_;
};

} // namespace tolvane
