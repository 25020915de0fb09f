/*
 * Sends every message first to the optional monitor log and then, when a device is open, to its
 * port, while a bitset of channel and key records what sounds so that closing or switching devices
 * sends the needed note-offs first. Ports are made on first open of a device id and kept in a map
 * for the life of the output. One mutex guards the map, the open port, the error text, the bitset
 * and the volume; news of a lost device passes through a relay with a lock of its own. The Locked
 * helpers let Open and Close release notes without locking again.
 */
#include "midi/midi_output.h"

#include <chrono>
#include <utility>

namespace tolvane {

namespace {
// The start time is taken when SinceNow is called, so the log counts from the output's
// construction.
MidiLog::Clock SinceNow() {
    const auto start = std::chrono::steady_clock::now();
    return [start] {
        return std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - start);
    };
}
} // namespace

MidiOutput::MidiOutput(std::unique_ptr<PortFactory> ports, const std::string& logPath,
                       MidiLog::Clock sinceStart)
    : factory_(std::move(ports)) {
    // An empty path leaves log_ null, and SendLocked then skips logging.
    if (!logPath.empty()) {
        log_ = std::make_unique<MidiLog>(logPath, sinceStart ? std::move(sinceStart) : SinceNow());
    }
}

MidiOutput::~MidiOutput() {
    Close();
}

int MidiOutput::DeviceCount() const {
    return factory_->DeviceCount();
}

std::string MidiOutput::DeviceName(int index) const {
    return factory_->DeviceName(index);
}

// Only the relay's lock is taken, so replacing the handler never waits on mutex_.
void MidiOutput::SetLostHandler(LostHandler lost) {
    std::lock_guard lock(lost_->mutex);
    lost_->handler = std::move(lost);
}

int MidiOutput::Open(int deviceId) {
    std::lock_guard lock(mutex_);
    // Closing first means a failed open leaves no device open.
    CloseLocked();
    // operator[] inserts a null entry for an id not seen before; it is erased below if the factory
    // makes no port.
    auto& port = ports_[deviceId];
    if (port == nullptr) {
        port = factory_->CreatePort(deviceId);
        if (port != nullptr) {
            // A new port gets the current volume, as SetMasterVolume reaches only ports already
            // made.
            port->SetMasterVolume(masterVolume_);
            // The lambda shares ownership of the relay and takes its lock, so the handler can be
            // swapped while a port reports; the captured id tells which device was lost.
            port->SetLostHandler([relay = lost_, deviceId](const std::string& why) {
                std::lock_guard relayLock(relay->mutex);
                if (relay->handler) {
                    relay->handler(deviceId, why);
                }
            });
        }
    }
    if (port == nullptr) {
        // Erasing the null entry keeps the map free of null ports, which SetMasterVolume would
        // otherwise call.
        ports_.erase(deviceId);
        lastError_ = "There is no MIDI output device " + std::to_string(deviceId);
        return MidiResult::BadDeviceId;
    }
    // A port that fails to open stays cached, but open_ stays null, so sends reach only the log.
    const int rc = port->Open();
    if (rc != MidiResult::Ok) {
        lastError_ = port->LastError();
        return rc;
    }
    lastError_.clear();
    open_ = port.get();
    return MidiResult::Ok;
}

bool MidiOutput::WaitUntilReady() {
    MidiPort* port = nullptr;
    {
        std::lock_guard lock(mutex_);
        port = open_;
    }
    // Ports live as long as the output, so the wait needs no lock.
    return port != nullptr && port->WaitUntilReady();
}

void MidiOutput::Close() {
    std::lock_guard lock(mutex_);
    CloseLocked();
}

// Notes are released while open_ still points at the device, because SendLocked delivers and
// tracks only through open_; closing first would drop the note-offs.
void MidiOutput::CloseLocked() {
    if (open_ == nullptr) {
        return;
    }
    ReleaseAllLocked();
    open_->Close();
    open_ = nullptr;
}

bool MidiOutput::IsOpen() const {
    std::lock_guard lock(mutex_);
    return open_ != nullptr;
}

std::string MidiOutput::LastError() const {
    std::lock_guard lock(mutex_);
    return lastError_;
}

void MidiOutput::ReleaseAll() {
    std::lock_guard lock(mutex_);
    ReleaseAllLocked();
}

void MidiOutput::ReleaseAllLocked() {
    // The scan runs channel by channel, then key by key, so note-offs go out in that order:
    // channel 2, key 60 before channel 9, key 38.
    for (int channel = 0; channel < 16; ++channel) {
        for (int key = 0; key < 128; ++key) {
            if (sounding_.test(static_cast<std::size_t>(channel * 128 + key))) {
                // Each note-off passes through SendLocked, so it is logged and Track clears its
                // bit; the reset below clears the whole set anyway.
                SendLocked(NoteOffMessage(channel, key));
            }
        }
    }
    sounding_.reset();
}

void MidiOutput::SetMasterVolume(int volume) {
    std::lock_guard lock(mutex_);
    masterVolume_ = volume;
    for (auto& [id, port] : ports_) {
        port->SetMasterVolume(volume);
    }
}

int MidiOutput::MasterVolume() const {
    std::lock_guard lock(mutex_);
    return masterVolume_;
}

void MidiOutput::SendShortMessage(ShortMessage message) {
    std::lock_guard lock(mutex_);
    SendLocked(message);
}

void MidiOutput::SendTimedMessage(ShortMessage message, std::chrono::steady_clock::time_point due) {
    std::lock_guard lock(mutex_);
    SendLocked(message, due);
}

void MidiOutput::SendLocked(ShortMessage message,
                            std::optional<std::chrono::steady_clock::time_point> due) {
    if (log_ != nullptr) {
        log_->Write(message);
    }
    // Only messages that reached an open port are tracked, so nothing sent while no device is open
    // is released later.
    if (open_ != nullptr) {
        if (due) {
            open_->SendTimedMessage(message, *due);
        } else {
            open_->SendShortMessage(message);
        }
        Track(message);
    }
}

void MidiOutput::Track(ShortMessage message) {
    const int kind = StatusOf(message) & 0xF0;
    const int channel = StatusOf(message) & 0x0F;
    // The bit is channel times 128 plus the key masked to seven bits: channel 3, key 60 is bit
    // 444.
    const auto bit = static_cast<std::size_t>(channel * 128 + (Data1Of(message) & 0x7F));
    // A note-on with velocity 0 counts as a note-off, as MIDI defines it.
    if (kind == 0x90 && Data2Of(message) != 0) {
        sounding_.set(bit);
    } else if (kind == 0x80 || kind == 0x90) {
        sounding_.reset(bit);
    } else if (kind == 0xB0 && (Data1Of(message) == 120 || Data1Of(message) == 123)) {
        for (int key = 0; key < 128; ++key) { // all sound off, all notes off
            sounding_.reset(static_cast<std::size_t>(channel * 128 + key));
        }
    }
}

} // namespace tolvane
