#pragma once

#include "midi/midi_port.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class RtMidiOut;

namespace tolvane {

// A MIDI output port of the ALSA sequencer (a hardware synthesizer, a running software synthesizer,
// "Midi Through"), named as AvailablePortNames() lists it. Open() looks the name up again, so a
// port that went away since the list was made fails with MidiResult::BadDeviceId instead of
// opening whatever port took its place.
class AlsaPort final : public MidiPort {
public:
    explicit AlsaPort(std::string name);
    ~AlsaPort() override;
    AlsaPort(const AlsaPort&) = delete;
    AlsaPort& operator=(const AlsaPort&) = delete;

    // The sequencer's output ports now; none where the sequencer cannot be opened (no sound
    // devices, no permission). Never throws.
    static std::vector<std::string> AvailablePortNames();

    // Whether the sequencer can be opened; tried quietly, as RtMidi would print its failure.
    static bool SequencerAvailable();

    std::string Name() const override { return name_; }
    int Open() override;
    void Close() override;
    bool IsOpen() const override;
    std::string LastError() const override;
    void SendShortMessage(ShortMessage message) override;

private:
    static void RecordError(const std::string& text, void* port);

    const std::string name_;
    mutable std::mutex mutex_;
    std::unique_ptr<RtMidiOut> out_;
    std::string lastError_;
};

} // namespace tolvane
