/*
 * Lists the output devices once, at construction: the ALSA port names first, then the JACK caption
 * appended after them while a JACK server runs. A device id maps back to a new port: -1 is the
 * built-in synthesizer, ids at or past alsaCount_ are the JACK port, and lower ids are an ALSA
 * port by name.
 */
#include "midi/system_port_factory.h"

#include "midi/alsa_port.h"
#include "midi/jack_midi_port.h"
#include "midi/jack_server.h"
#include "midi/synth_port.h"

#include <utility>

namespace tolvane {

SystemPortFactory::SystemPortFactory(SynthSettings synth)
    : synth_(std::move(synth)), names_(AlsaPort::AvailablePortNames()),
      alsaCount_(static_cast<int>(names_.size())) {
    if (JackServerRuns()) {
        names_.emplace_back(JackMidiPort::Caption);
    }
}

int SystemPortFactory::DeviceCount() const {
    return static_cast<int>(names_.size());
}

std::string SystemPortFactory::DeviceName(int index) const {
    return (index >= 0 && index < DeviceCount()) ? names_[index] : std::string();
}

std::unique_ptr<MidiPort> SystemPortFactory::CreatePort(int deviceId) {
    if (deviceId == -1) {
        return std::make_unique<SynthPort>(synth_);
    }
    // Checked before the ALSA range, since the JACK entry is the only name at or past alsaCount_.
    if (deviceId >= alsaCount_ && deviceId < DeviceCount()) {
        return std::make_unique<JackMidiPort>();
    }
    if (deviceId >= 0 && deviceId < DeviceCount()) {
        return std::make_unique<AlsaPort>(names_[deviceId]);
    }
    return nullptr;
}

} // namespace tolvane
