/*
 * Opens the program's JACK MIDI output through RtMidi, guarded by a JackWatch that calls the lost
 * handler when the server goes. One mutex guards the RtMidi object, the watch, the handler and the
 * last error, so opens, closes and sends can come from different threads. Open makes the watch
 * first and then the virtual port, and any failure drops the watch and leaves the port closed.
 * Close and the destructor both go through CloseLocked.
 */
#include "midi/jack_midi_port.h"

#include "midi/jack_server.h"
#include "midi/rtmidi_send.h"

#include <RtMidi.h>

#include <utility>

namespace tolvane {

JackMidiPort::JackMidiPort() = default;

JackMidiPort::~JackMidiPort() {
    Close();
}

int JackMidiPort::Open() {
    std::lock_guard lock(mutex_);
    // Opening an open port succeeds without making a second one.
    if (out_ != nullptr) {
        return MidiResult::Ok;
    }
    // The watch first: a server that goes before the port is made is still noticed.
    watch_ = JackWatch::Open([lost = lost_] {
        if (lost) {
            lost(JackWatch::GoneMessage);
        }
    });
    if (watch_ == nullptr) {
        lastError_ = "No JACK server runs";
        // No server is reported as a bad device id, apart from the Error of a port that fails.
        return MidiResult::BadDeviceId;
    }
    try {
        auto out = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, JackClientName);
        out->setErrorCallback(
            [](RtMidiError::Type, const std::string& text, void* port) {
                // The user pointer leads back to this object, so RtMidi's error texts land in
                // lastError_.
                static_cast<JackMidiPort*>(port)->lastError_ = text;
            },
            this);
        // RtMidi does not count a port of the program's own as open: a failure shows as an error.
        lastError_.clear();
        out->openVirtualPort(PortName);
        if (!lastError_.empty()) {
            watch_.reset();
            return MidiResult::Error;
        }
        // Only a port that opened is kept, so IsOpen tells whether such a port exists.
        out_ = std::move(out);
    } catch (const RtMidiError& error) {
        lastError_ = error.getMessage();
        watch_.reset();
        return MidiResult::Error;
    }
    return MidiResult::Ok;
}

void JackMidiPort::CloseLocked() {
    if (out_ != nullptr) {
        out_->closePort();
        out_.reset();
    }
    // The watch goes together with the port, so no lost report follows a close.
    watch_.reset();
}

void JackMidiPort::Close() {
    std::lock_guard lock(mutex_);
    CloseLocked();
}

bool JackMidiPort::IsOpen() const {
    std::lock_guard lock(mutex_);
    return out_ != nullptr;
}

std::string JackMidiPort::LastError() const {
    std::lock_guard lock(mutex_);
    return lastError_;
}

void JackMidiPort::SetLostHandler(LostHandler lost) {
    std::lock_guard lock(mutex_);
    lost_ = std::move(lost);
}

void JackMidiPort::SendShortMessage(ShortMessage message) {
    std::lock_guard lock(mutex_);
    // Sends while closed are dropped.
    if (out_ == nullptr) {
        return;
    }
    // A send's error text is kept in lastError_.
    SendThroughRtMidi(*out_, message, lastError_);
}

} // namespace tolvane
