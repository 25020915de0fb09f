#pragma once

#include "midi/midi_port.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {

// A port for tests: it records every call with its time. Messages are recorded whether or not the
// port is open, so a test sees a message sent to a closed port.
class RecordingPort final : public MidiPort {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    enum class EventKind { Open, Message, Close };
    struct Event {
        EventKind Kind = EventKind::Message;
        ShortMessage Message = 0; // only for EventKind::Message
        std::chrono::steady_clock::time_point Time;
        std::optional<std::chrono::steady_clock::time_point> Due; // a timed message's due time
    };

    // Without a clock, times come from std::chrono::steady_clock.
    explicit RecordingPort(std::string name = "Recording", Clock clock = {});

    // What the following Open() calls return; the port opens only on 0.
    void SetOpenResult(int rc);

    std::string Name() const override { return name_; }
    int Open() override;
    void Close() override;
    bool IsOpen() const override;
    std::string LastError() const override;
    void SendShortMessage(ShortMessage message) override;
    void SendTimedMessage(ShortMessage message, std::chrono::steady_clock::time_point due) override;
    void SetLostHandler(LostHandler lost) override;

    // The port is lost as a JACK port is when its server stops: the lost handler is told, on the
    // calling thread (standing for the system's), and the port sends nowhere any more.
    void Lose(const std::string& why);

    std::vector<Event> Events() const;
    std::vector<ShortMessage> Messages() const;
    int OpenCount() const;
    int CloseCount() const;
    void ClearEvents();

private:
    void Record(EventKind kind, ShortMessage message,
                std::optional<std::chrono::steady_clock::time_point> due = std::nullopt);
    int Count(EventKind kind) const;

    const std::string name_;
    const Clock clock_;
    mutable std::mutex mutex_;
    int openResult_ = 0;
    bool open_ = false;
    bool lost_ = false;
    LostHandler lostHandler_;
    std::vector<Event> events_;
};

} // namespace tolvane
