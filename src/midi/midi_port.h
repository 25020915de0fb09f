#pragma once

#include "midi/short_message.h"

#include <functional>
#include <string>

namespace tolvane {

// Result codes of MidiPort::Open and MidiOutput::Open. They keep the numbers that the system MIDI
// services of other desktops use, so a code shown to the user means the same thing everywhere.
namespace MidiResult {
constexpr int Ok = 0;
constexpr int Error = 1;       // the device or the synthesizer could not be set up
constexpr int BadDeviceId = 2; // no such device (any more)
constexpr int NoDriver = 6;    // no audio output could be opened for the built-in synthesizer
} // namespace MidiResult

// One MIDI output device. Messages sent while the port is closed go nowhere. A port may be opened
// again after Close().
class MidiPort : public ShortMessageSink {
public:
    virtual std::string Name() const = 0;

    // 0 when the port is open, else one of MidiResult; LastError() then says why.
    virtual int Open() = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;

    // The latest failure in words, empty when there was none.
    virtual std::string LastError() const { return {}; }

    // The loudness of what the port itself sounds, 0..127 with 100 its own level (DefaultVolume),
    // in the law of a channel's volume: 40 log10(volume / 100) dB. Only a synthesizer of the
    // program's own has one; any other port ignores it.
    virtual void SetMasterVolume(int volume) { (void)volume; }

    // Called, on a thread of the system's, when the open port is lost for good (its server
    // stopped) with what to tell the user; it must only hand the news on. Ports that cannot be
    // lost that way ignore it.
    using LostHandler = std::function<void(const std::string& why)>;
    virtual void SetLostHandler(LostHandler lost) { (void)lost; }

    // Blocks until an open port plays what it is sent (the built-in synthesizer loads its
    // soundfont in the background); false when it never will.
    virtual bool WaitUntilReady() { return IsOpen(); }
};

} // namespace tolvane
