#pragma once

#include "midi/short_message.h"

#include <functional>
#include <string>
#include <vector>

namespace tolvane {

// The MIDI input of the program: the system's input ports (ALSA sequencer and JACK) and the one
// port open at a time. Messages arrive on the input's own thread, each as it was received (system
// exclusive, clock and other system messages are left out); the receiver hands them on to the
// window's thread.
class MidiInput {
public:
    using Receiver = std::function<void(ShortMessage message)>;

    virtual ~MidiInput() = default;

    // The input ports as found now, named as the user sees them; an index below is a place in
    // this list.
    virtual std::vector<std::string> PortNames() = 0;

    // Closes the open port, if any, then opens port `index`; every message it receives from now
    // on goes to `receive`. False when it cannot be opened; LastError() then says why.
    virtual bool Open(int index, Receiver receive) = 0;
    // No message reaches the receiver once this returns.
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual std::string LastError() const = 0;
};

} // namespace tolvane
