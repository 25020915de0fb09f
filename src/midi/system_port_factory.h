#pragma once

#include "midi/port_factory.h"
#include "midi/synth_settings.h"

#include <vector>

namespace tolvane {

// The real devices: the built-in synthesizer (SynthPort), the ALSA sequencer's output ports
// (AlsaPort) and, while a JACK server runs, the program's JACK MIDI output (JackMidiPort), last;
// listed once, when the factory is made.
class SystemPortFactory final : public PortFactory {
public:
    explicit SystemPortFactory(SynthSettings synth);

    int DeviceCount() const override;
    std::string DeviceName(int index) const override;
    std::unique_ptr<MidiPort> CreatePort(int deviceId) override;

private:
    SynthSettings synth_;
    std::vector<std::string> names_;
    int alsaCount_; // names_ begins with the ALSA ports
};

} // namespace tolvane
