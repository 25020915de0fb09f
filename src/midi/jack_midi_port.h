#pragma once

#include "midi/midi_port.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

class RtMidiOut;

namespace tolvane {

class JackWatch;

// The program's own JACK MIDI output: a client named after the program with one port, "MIDI out",
// that nothing is connected to until the user connects it (in a patchbay). Offered only while a
// JACK server runs. When the server goes away the port reports it through its lost handler and
// sends go nowhere until it is opened again.
class JackMidiPort final : public MidiPort {
public:
    static constexpr const char* Caption = "JACK MIDI Output";
    static constexpr const char* PortName = "MIDI out";

    JackMidiPort();
    ~JackMidiPort() override;
    JackMidiPort(const JackMidiPort&) = delete;
    JackMidiPort& operator=(const JackMidiPort&) = delete;

    std::string Name() const override { return Caption; }
    int Open() override;
    void Close() override;
    bool IsOpen() const override;
    std::string LastError() const override;
    void SendShortMessage(ShortMessage message) override;
    void SetLostHandler(LostHandler lost) override;

private:
    void CloseLocked();

    mutable std::mutex mutex_;
    std::unique_ptr<RtMidiOut> out_;
    std::unique_ptr<JackWatch> watch_;
    LostHandler lost_;
    std::string lastError_;
};

} // namespace tolvane
