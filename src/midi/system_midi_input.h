#pragma once

#include "midi/midi_input.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class RtMidiIn;

namespace tolvane {

// The system's MIDI input ports through RtMidi: the ALSA sequencer's (none where it cannot be
// opened) and, while a JACK server runs, the JACK MIDI outputs of other programs, shown as
// "NAME (JACK)". Opening one connects it to an input of the program's own: the ALSA client, or the
// JACK client "Tolvane Corlune Pro Input" with its port "MIDI in". Messages go through
// InputMessageFromBytes; what it leaves out never reaches the receiver.
class SystemMidiInput final : public MidiInput {
public:
    static constexpr const char* JackInputClient = "Tolvane Corlune Pro Input";
    static constexpr const char* PortName = "MIDI in";

    SystemMidiInput();
    ~SystemMidiInput() override;
    SystemMidiInput(const SystemMidiInput&) = delete;
    SystemMidiInput& operator=(const SystemMidiInput&) = delete;

    std::vector<std::string> PortNames() override;
    bool Open(int index, Receiver receive) override;
    void Close() override;
    bool IsOpen() const override;
    std::string LastError() const override;

    // Where RtMidi delivers what a port received (its own thread): the message, when it is one the
    // program takes, goes to the receiver.
    void Deliver(const unsigned char* bytes, std::size_t count);

private:
    struct Port;
    static std::vector<Port> FindPorts();

    mutable std::mutex mutex_; // the open port, the list and the error
    std::vector<Port> ports_;  // as PortNames() last listed them
    std::unique_ptr<RtMidiIn> in_;
    std::string lastError_;

    std::mutex receiveMutex_; // held while a message is handed on
    Receiver receive_;
};

} // namespace tolvane
