#pragma once

#include "midi/midi_log.h"
#include "midi/port_factory.h"

#include <bitset>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace tolvane {

// The MIDI output of the program: the list of devices and the one device open at a time. Every
// live message goes through SendShortMessage, from the window thread and the play thread alike.
//
// No note is left hanging: the output keeps the notes that sound on the open device (a note-on not
// yet followed by its note-off, per channel and key) and switches them off before the device is
// closed, also when another device is opened.
//
// Each port is made once by the factory and kept, so that reopening a device (the synthesizer with
// its soundfont, in particular) is quick.
class MidiOutput final : public ShortMessageSink {
public:
    // logPath: where every message is also written as a line of the MIDI monitor (the value of
    // TOLVANE_MIDI_LOG); empty for none. sinceStart stamps the lines; without it, time counts from
    // the construction of the output.
    explicit MidiOutput(std::unique_ptr<PortFactory> ports, const std::string& logPath = {},
                        MidiLog::Clock sinceStart = {});
    ~MidiOutput() override;
    MidiOutput(const MidiOutput&) = delete;
    MidiOutput& operator=(const MidiOutput&) = delete;

    // The system's devices as found at start-up; DeviceName is empty outside 0..DeviceCount()-1.
    int DeviceCount() const;
    std::string DeviceName(int index) const;

    // Closes the open device, then opens deviceId: -1 the built-in synthesizer, 0.. a system
    // device. Returns 0 on success, else a MidiResult code; until the next successful open, sends
    // go nowhere (but still to the log).
    int Open(int deviceId);
    void Close();
    bool IsOpen() const;
    // Why the last Open failed, empty when it succeeded.
    std::string LastError() const;

    // Blocks until the open device plays what it is sent; false when none is open or it never
    // will. For playing without a window, where nothing else covers the synthesizer's start.
    bool WaitUntilReady();

    // Told, on a thread of the system's, when device `deviceId` is lost for good (its JACK
    // server stopped), with what to tell the user: the handler hands the news on to its own
    // thread, which then closes the output if that device is still the open one. It must not
    // call the output itself.
    using LostHandler = std::function<void(int deviceId, const std::string& why)>;
    void SetLostHandler(LostHandler lost);

    // Note-offs for every note sounding on the open device.
    void ReleaseAll();

    // The master volume of the built-in synthesizer (MidiPort::SetMasterVolume), for the ports
    // made so far and those made later.
    void SetMasterVolume(int volume);
    int MasterVolume() const;

    void SendShortMessage(ShortMessage message) override;
    // Logged when it is sent; the open device places it in time if it can.
    void SendTimedMessage(ShortMessage message, std::chrono::steady_clock::time_point due) override;

private:
    void SendLocked(ShortMessage message,
                    std::optional<std::chrono::steady_clock::time_point> due = std::nullopt);
    void ReleaseAllLocked();
    void CloseLocked();
    void Track(ShortMessage message);

    // Where the ports' news of a lost device goes; its own lock, as the news comes from elsewhere.
    struct LostRelay {
        std::mutex mutex;
        LostHandler handler;
    };

    mutable std::mutex mutex_;
    std::shared_ptr<LostRelay> lost_ = std::make_shared<LostRelay>();
    std::unique_ptr<PortFactory> factory_;
    std::map<int, std::unique_ptr<MidiPort>> ports_;
    MidiPort* open_ = nullptr;
    std::string lastError_;
    std::unique_ptr<MidiLog> log_;
    std::bitset<16 * 128> sounding_; // channel * 128 + key
    int masterVolume_ = 100;
};

} // namespace tolvane
