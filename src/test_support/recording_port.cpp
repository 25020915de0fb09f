/*
 * A MidiPort that logs each Open, Close and message, with its time, into events_ under mutex_.
 * Record does not lock mutex_, so its callers must already hold it. Lose marks the port lost and
 * then calls the lost handler. Until the next Open, messages are dropped, while Open and Close
 * calls are still logged.
 */
#include "test_support/recording_port.h"

#include <algorithm>
#include <utility>

namespace tolvane {

RecordingPort::RecordingPort(std::string name, Clock clock)
    : name_(std::move(name)), clock_(std::move(clock)) {}

// Changes only what later Open calls return; the current open state stays as it is.
void RecordingPort::SetOpenResult(int rc) {
    std::lock_guard lock(mutex_);
    openResult_ = rc;
}

int RecordingPort::Open() {
    std::lock_guard lock(mutex_);
    Record(EventKind::Open, 0);
    // Open is logged even when it fails. It also clears lost_, so messages are logged again after
    // a reopen.
    open_ = openResult_ == MidiResult::Ok;
    lost_ = false;
    return openResult_;
}

void RecordingPort::Close() {
    std::lock_guard lock(mutex_);
    Record(EventKind::Close, 0);
    open_ = false;
}

bool RecordingPort::IsOpen() const {
    std::lock_guard lock(mutex_);
    return open_;
}

std::string RecordingPort::LastError() const {
    std::lock_guard lock(mutex_);
    // Reports the configured result, not the outcome of an Open call, so it reads the same even
    // before any Open.
    return openResult_ == MidiResult::Ok
               ? std::string()
               : "Recording port set to fail with " + std::to_string(openResult_);
}

void RecordingPort::SendShortMessage(ShortMessage message) {
    std::lock_guard lock(mutex_);
    Record(EventKind::Message, message);
}

void RecordingPort::SendTimedMessage(ShortMessage message,
                                     std::chrono::steady_clock::time_point due) {
    std::lock_guard lock(mutex_);
    // The message is logged at once; its due time is only stored alongside it.
    Record(EventKind::Message, message, due);
}

void RecordingPort::SetLostHandler(LostHandler lost) {
    std::lock_guard lock(mutex_);
    lostHandler_ = std::move(lost);
}

// The handler is copied under the lock and called after the lock is released. Because std::mutex
// is not recursive, a handler that calls back into the port, such as Close or IsOpen, would
// otherwise deadlock.
void RecordingPort::Lose(const std::string& why) {
    LostHandler lost;
    {
        std::lock_guard lock(mutex_);
        lost_ = true;
        lost = lostHandler_;
    }
    if (lost) {
        lost(why);
    }
}

void RecordingPort::Record(EventKind kind, ShortMessage message,
                           std::optional<std::chrono::steady_clock::time_point> due) {
    if (kind == EventKind::Message && lost_) {
        return; // nothing reaches a lost port
    }
    // The time comes from clock_ when one is set, otherwise from steady_clock::now().
    events_.push_back({kind, message, clock_ ? clock_() : std::chrono::steady_clock::now(), due});
}

std::vector<RecordingPort::Event> RecordingPort::Events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

std::vector<ShortMessage> RecordingPort::Messages() const {
    std::lock_guard lock(mutex_);
    std::vector<ShortMessage> messages;
    for (const Event& event : events_) {
        if (event.Kind == EventKind::Message) {
            messages.push_back(event.Message);
        }
    }
    return messages;
}

int RecordingPort::Count(EventKind kind) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(events_.begin(), events_.end(),
                                          [kind](const Event& e) { return e.Kind == kind; }));
}

int RecordingPort::OpenCount() const {
    return Count(EventKind::Open);
}
int RecordingPort::CloseCount() const {
    return Count(EventKind::Close);
}

// Leaves open_ and lost_ as they are; only the log and the counts derived from it start again from
// empty.
void RecordingPort::ClearEvents() {
    std::lock_guard lock(mutex_);
    events_.clear();
}

} // namespace tolvane
