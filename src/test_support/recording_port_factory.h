#pragma once

#include "midi/port_factory.h"
#include "test_support/recording_port.h"

#include <map>
#include <vector>

namespace tolvane {

// Devices for tests: the synthesizer id -1 and one device per name, each a RecordingPort. The
// factory keeps a pointer to each port it made, so a test can look at it while the output owns it;
// the ports must not outlive their owner's use of them.
class RecordingPortFactory final : public PortFactory {
public:
    explicit RecordingPortFactory(std::vector<std::string> deviceNames = {},
                                  RecordingPort::Clock clock = {});

    // The result Open() of that device's port gives, also for a port made later.
    void SetOpenResult(int deviceId, int rc);

    // The latest port made for the id, or nullptr.
    RecordingPort* Port(int deviceId) const;
    // How many ports were made for the id.
    int CreatedCount(int deviceId) const;

    int DeviceCount() const override;
    std::string DeviceName(int index) const override;
    std::unique_ptr<MidiPort> CreatePort(int deviceId) override;

private:
    std::vector<std::string> names_;
    RecordingPort::Clock clock_;
    std::map<int, int> openResults_;
    std::map<int, RecordingPort*> ports_;
    std::map<int, int> created_;
};

} // namespace tolvane
