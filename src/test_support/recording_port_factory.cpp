/*
 * Makes RecordingPorts for device ids -1 through DeviceCount()-1. For each id it keeps the
 * configured open result, a non-owning pointer to the most recent port made, and how many ports
 * were made.
 */
#include "test_support/recording_port_factory.h"

#include <utility>

namespace tolvane {

RecordingPortFactory::RecordingPortFactory(std::vector<std::string> deviceNames,
                                           RecordingPort::Clock clock)
    : names_(std::move(deviceNames)), clock_(std::move(clock)) {}

// The result is stored for ports made later and also applied to the latest existing port for that
// id.
void RecordingPortFactory::SetOpenResult(int deviceId, int rc) {
    openResults_[deviceId] = rc;
    if (RecordingPort* port = Port(deviceId)) {
        port->SetOpenResult(rc);
    }
}

RecordingPort* RecordingPortFactory::Port(int deviceId) const {
    const auto found = ports_.find(deviceId);
    return found != ports_.end() ? found->second : nullptr;
}

int RecordingPortFactory::CreatedCount(int deviceId) const {
    const auto found = created_.find(deviceId);
    return found != created_.end() ? found->second : 0;
}

int RecordingPortFactory::DeviceCount() const {
    return static_cast<int>(names_.size());
}

std::string RecordingPortFactory::DeviceName(int index) const {
    return (index >= 0 && index < DeviceCount()) ? names_[index] : std::string();
}

std::unique_ptr<MidiPort> RecordingPortFactory::CreatePort(int deviceId) {
    // Out-of-range ids give nullptr and are neither recorded nor counted. Id -1 is named "MIDI
    // Mapper".
    if (deviceId < -1 || deviceId >= DeviceCount()) {
        return nullptr;
    }
    auto port =
        std::make_unique<RecordingPort>(deviceId == -1 ? "MIDI Mapper" : names_[deviceId], clock_);
    if (const auto rc = openResults_.find(deviceId); rc != openResults_.end()) {
        port->SetOpenResult(rc->second);
    }
    // Replaces any earlier pointer for this id.
    ports_[deviceId] = port.get();
    ++created_[deviceId];
    return port;
}

} // namespace tolvane
