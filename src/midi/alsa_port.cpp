/*
 * Opens an ALSA sequencer output port by name through RtMidi and sends short messages to it. Each
 * instance method takes mutex_, and out_ is non-null exactly while a port is open. Before any
 * RtMidi client is made, the sequencer is opened and closed directly through ALSA, so that a
 * missing sequencer is reported without RtMidi printing to the terminal. Failures end up as text
 * in lastError_, written by Open, by RtMidi's error callback, or by SendThroughRtMidi.
 */
#include "midi/alsa_port.h"

#include "midi/library_messages.h"
#include "midi/rtmidi_send.h"

#include <RtMidi.h>
#include <alsa/asoundlib.h>

#include <utility>

namespace tolvane {

namespace {
constexpr const char* ClientName = "Tolvane Corlune Pro";

void IgnoreError(RtMidiError::Type, const std::string&, void*) {}
} // namespace

// RtMidi prints to the terminal before it throws when it cannot create its sequencer client, so
// the sequencer is tried quietly first.
bool AlsaPort::SequencerAvailable() {
    SilenceLibraryMessages();
    snd_seq_t* sequencer = nullptr;
    if (snd_seq_open(&sequencer, "default", SND_SEQ_OPEN_OUTPUT, 0) < 0) {
        return false;
    }
    snd_seq_close(sequencer);
    return true;
}

AlsaPort::AlsaPort(std::string name) : name_(std::move(name)) {}

AlsaPort::~AlsaPort() {
    Close();
}

std::vector<std::string> AlsaPort::AvailablePortNames() {
    std::vector<std::string> names;
    if (!SequencerAvailable()) {
        return names;
    }
    try {
        // This client is made only to read port names. Any RtMidi error clears the list, so the
        // caller never gets a partial one.
        RtMidiOut out(RtMidi::LINUX_ALSA, ClientName);
        out.setErrorCallback(IgnoreError, nullptr);
        const unsigned int count = out.getPortCount();
        for (unsigned int i = 0; i < count; ++i) {
            names.push_back(out.getPortName(i));
        }
    } catch (const RtMidiError&) {
        names.clear();
    }
    return names;
}

// Called by RtMidi inside the calls made under mutex_; with a callback set it no longer throws.
void AlsaPort::RecordError(const std::string& text, void* port) {
    // port is the this pointer that Open passes to setErrorCallback.
    static_cast<AlsaPort*>(port)->lastError_ = text;
}

int AlsaPort::Open() {
    std::lock_guard lock(mutex_);
    // A second Open on an open port changes nothing and succeeds.
    if (out_ != nullptr) {
        return MidiResult::Ok;
    }
    if (!SequencerAvailable()) {
        lastError_ = "The ALSA sequencer cannot be opened";
        return MidiResult::NoDriver;
    }
    try {
        auto out = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, ClientName);
        out->setErrorCallback(
            [](RtMidiError::Type, const std::string& text, void* port) { RecordError(text, port); },
            this);
        const unsigned int count = out->getPortCount();
        unsigned int index = 0;
        // Ports are matched by exact name and the first match wins. The search runs afresh on
        // every Open.
        while (index < count && out->getPortName(index) != name_) {
            ++index;
        }
        if (index == count) {
            lastError_ = "The MIDI port " + name_ + " is no longer there";
            return MidiResult::BadDeviceId;
        }
        out->openPort(index, ClientName);
        // With the callback set, RtMidi records a failure in lastError_ instead of throwing, so
        // the port's state is checked here.
        if (!out->isPortOpen()) {
            return MidiResult::Error;
        }
        // out_ is set only once the port is open, so any failed Open leaves the object closed.
        out_ = std::move(out);
    } catch (const RtMidiError& error) {
        lastError_ = error.getMessage();
        return MidiResult::Error;
    }
    return MidiResult::Ok;
}

void AlsaPort::Close() {
    std::lock_guard lock(mutex_);
    if (out_ != nullptr) {
        out_->closePort();
        out_.reset();
    }
}

bool AlsaPort::IsOpen() const {
    std::lock_guard lock(mutex_);
    return out_ != nullptr;
}

std::string AlsaPort::LastError() const {
    std::lock_guard lock(mutex_);
    return lastError_;
}

void AlsaPort::SendShortMessage(ShortMessage message) {
    std::lock_guard lock(mutex_);
    if (out_ == nullptr) {
        return;
    }
    SendThroughRtMidi(*out_, message, lastError_);
}

} // namespace tolvane
