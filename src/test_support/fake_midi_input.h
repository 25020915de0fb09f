#pragma once

#include "midi/midi_input.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace tolvane {

// An input with ports of made-up names; Receive delivers a message as if a port had received it
// (on the calling thread, standing for the input's own).
class FakeMidiInput final : public MidiInput {
public:
    explicit FakeMidiInput(std::vector<std::string> names = {"Fake Keyboard"})
        : names_(std::move(names)) {}

    std::vector<std::string> PortNames() override { return names_; }
    bool Open(int index, Receiver receive) override {
        std::lock_guard lock(mutex_);
        if (index < 0 || index >= static_cast<int>(names_.size()) || index == failing_) {
            error_ = index == failing_ ? "the port is busy" : "no such input port";
            receiver_ = nullptr;
            open_ = -1;
            return false;
        }
        receiver_ = std::move(receive);
        open_ = index;
        error_.clear();
        return true;
    }
    void Close() override {
        std::lock_guard lock(mutex_);
        receiver_ = nullptr;
        open_ = -1;
    }
    bool IsOpen() const override {
        std::lock_guard lock(mutex_);
        return open_ >= 0;
    }
    std::string LastError() const override {
        std::lock_guard lock(mutex_);
        return error_;
    }
    int OpenPort() const {
        std::lock_guard lock(mutex_);
        return open_;
    }

    // Port `index` fails to open from now on (-1: none fails).
    void SetFailing(int index) {
        std::lock_guard lock(mutex_);
        failing_ = index;
    }

    // False when no port is open.
    bool Receive(ShortMessage message) {
        std::lock_guard lock(mutex_);
        if (!receiver_) {
            return false;
        }
        receiver_(message);
        return true;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> names_;
    Receiver receiver_;
    int open_ = -1;
    int failing_ = -1;
    std::string error_;
};

} // namespace tolvane
