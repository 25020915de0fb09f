/*
 * Lists MIDI input ports from the ALSA sequencer and JACK through RtMidi, opens one, and routes
 * what it receives to a receiver. PortNames caches the listing in ports_, and Open's index refers
 * to that cached list, so PortNames must come first. Open re-finds the port by its system name and
 * registers a callback that calls Deliver on RtMidi's thread. Deliver filters bytes through
 * InputMessageFromBytes. mutex_ guards ports_, in_ and lastError_, while receiveMutex_ guards only
 * receive_.
 */
#include "midi/system_midi_input.h"

#include "midi/alsa_port.h"
#include "midi/input_message.h"
#include "midi/jack_server.h"

#include <RtMidi.h>

#include <algorithm>
#include <utility>

namespace tolvane {

// `shown` is what PortNames returns: the system name, plus JackSuffix for JACK ports. `api` and
// `systemName` let Open find the port again.
struct SystemMidiInput::Port {
    RtMidi::Api api;
    std::string systemName; // as RtMidi lists it
    std::string shown;
};

namespace {

constexpr const char* JackSuffix = " (JACK)";

void IgnoreError(RtMidiError::Type, const std::string&, void*) {}

std::unique_ptr<RtMidiIn> MakeInput(RtMidi::Api api) {
    // On JACK the input registers as JackInputClient; any other API uses JackClientName.
    auto in = std::make_unique<RtMidiIn>(
        api, api == RtMidi::UNIX_JACK ? SystemMidiInput::JackInputClient : JackClientName);
    in->setErrorCallback(IgnoreError, nullptr);
    return in;
}

// The program's own JACK output is no input: connected to the input it would echo for ever.
bool IsOwnPort(RtMidi::Api api, const std::string& name) {
    return api == RtMidi::UNIX_JACK && name.starts_with(std::string(JackClientName) + ":");
}

} // namespace

SystemMidiInput::SystemMidiInput() = default;

SystemMidiInput::~SystemMidiInput() {
    Close();
}

std::vector<SystemMidiInput::Port> SystemMidiInput::FindPorts() {
    std::vector<Port> ports;
    std::vector<RtMidi::Api> apis;
    // Each API is queried only when its check passes. ALSA goes first, so its ports come first in
    // the list.
    if (AlsaPort::SequencerAvailable()) {
        apis.push_back(RtMidi::LINUX_ALSA);
    }
    if (JackServerMayRun()) {
        apis.push_back(RtMidi::UNIX_JACK);
    }
    for (const RtMidi::Api api : apis) {
        // An error drops only the rest of that API's ports; ports already added stay.
        try {
            const std::unique_ptr<RtMidiIn> in = MakeInput(api);
            const unsigned int count = in->getPortCount();
            for (unsigned int i = 0; i < count; ++i) {
                const std::string name = in->getPortName(i);
                if (!name.empty() && !IsOwnPort(api, name)) {
                    ports.push_back(
                        {api, name, api == RtMidi::UNIX_JACK ? name + JackSuffix : name});
                }
            }
        } catch (const RtMidiError&) {
            // No ports of that kind.
        }
    }
    return ports;
}

std::vector<std::string> SystemMidiInput::PortNames() {
    // The ports are gathered without the lock; only the swap into ports_ is guarded.
    std::vector<Port> ports = FindPorts();
    std::vector<std::string> names;
    for (const Port& port : ports) {
        names.push_back(port.shown);
    }
    std::lock_guard lock(mutex_);
    ports_ = std::move(ports);
    return names;
}

bool SystemMidiInput::Open(int index, Receiver receive) {
    // Close takes mutex_ itself, so it must run before the lock below is taken. Calling it first
    // also means a failed Open leaves no port open.
    Close();
    std::lock_guard lock(mutex_);
    if (index < 0 || index >= static_cast<int>(ports_.size())) {
        lastError_ = "There is no MIDI input " + std::to_string(index);
        return false;
    }
    const Port wanted = ports_[index];
    try {
        std::unique_ptr<RtMidiIn> in = MakeInput(wanted.api);
        // Looked up again by name: the port at that place may be another by now.
        const unsigned int count = in->getPortCount();
        unsigned int at = 0;
        // Example: if index 2 was listed as "Foo" but "Foo" now sits at 0, port 0 is opened.
        while (at < count && in->getPortName(at) != wanted.systemName) {
            ++at;
        }
        if (at == count) {
            lastError_ = "The MIDI input " + wanted.shown + " is no longer there";
            return false;
        }
        // Sysex, timing and active-sensing messages are filtered out by RtMidi before Deliver.
        in->ignoreTypes(true, true, true);
        in->setCallback(
            [](double, std::vector<unsigned char>* bytes, void* input) {
                static_cast<SystemMidiInput*>(input)->Deliver(bytes->data(), bytes->size());
            },
            this);
        {
            // The receiver is set before openPort so that the first messages are not lost.
            std::lock_guard receiving(receiveMutex_);
            receive_ = std::move(receive);
        }
        in->openPort(at, PortName);
        if (!in->isPortOpen()) {
            throw RtMidiError("the port did not open");
        }
        in_ = std::move(in);
    } catch (const RtMidiError& error) {
        // A failed open leaves no receiver behind.
        std::lock_guard receiving(receiveMutex_);
        receive_ = nullptr;
        lastError_ = "The MIDI input " + wanted.shown + " cannot be opened: " + error.getMessage();
        return false;
    }
    lastError_.clear();
    return true;
}

void SystemMidiInput::Close() {
    {
        // Deliver holds receiveMutex_ while calling the receiver, so this waits for any call in
        // progress. No later message reaches the old receiver.
        std::lock_guard receiving(receiveMutex_);
        receive_ = nullptr;
    }
    std::unique_ptr<RtMidiIn> in;
    {
        // in_ is null once this block ends, so IsOpen reports false while the port is still
        // closing outside the lock.
        std::lock_guard lock(mutex_);
        in = std::move(in_);
    }
    if (in != nullptr) {
        in->closePort();
    }
}

bool SystemMidiInput::IsOpen() const {
    std::lock_guard lock(mutex_);
    return in_ != nullptr;
}

std::string SystemMidiInput::LastError() const {
    std::lock_guard lock(mutex_);
    return lastError_;
}

void SystemMidiInput::Deliver(const unsigned char* bytes, std::size_t count) {
    const std::optional<ShortMessage> message = InputMessageFromBytes(bytes, count);
    if (!message) {
        return;
    }
    // The lock is held during the call, so the receiver must not call Open or Close.
    std::lock_guard receiving(receiveMutex_);
    if (receive_) {
        receive_(*message);
    }
}

} // namespace tolvane
