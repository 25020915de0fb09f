#pragma once

#include "midi/midi_port.h"

#include <memory>
#include <string>

namespace tolvane {

// Makes the port of each device id: -1 the built-in synthesizer, 0 to DeviceCount() - 1 the
// system's MIDI output devices as they were found when the factory was made.
class PortFactory {
public:
    virtual ~PortFactory() = default;

    virtual int DeviceCount() const = 0;
    // Empty outside 0 to DeviceCount() - 1.
    virtual std::string DeviceName(int index) const = 0;
    // nullptr for an id that names no device.
    virtual std::unique_ptr<MidiPort> CreatePort(int deviceId) = 0;
};

} // namespace tolvane
