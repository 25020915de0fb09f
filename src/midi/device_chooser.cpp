/*
 * Keeps the check marks of the MIDI device menu, one flag per item, with item 0 the synthesizer
 * and item i + 1 device i, and reopens the output on each choice. The number of flags is fixed at
 * construction from the output's device count.
 */
#include "midi/device_chooser.h"

#include "midi/synth_port.h"

#include <utility>

namespace tolvane {

DeviceChooser::DeviceChooser(MidiOutput& output, MessageSink showMessage)
    : output_(output), showMessage_(std::move(showMessage)),
      checked_(static_cast<std::size_t>(output.DeviceCount()) + 1, false) {}

int DeviceChooser::ItemCount() const {
    return static_cast<int>(checked_.size());
}

std::string DeviceChooser::Caption(int item) const {
    if (!IsItem(item)) {
        return {};
    }
    // Item 0 is the synthesizer; every other item is one past its device index.
    return item == 0 ? std::string(SynthPort::Caption) : output_.DeviceName(item - 1);
}

bool DeviceChooser::Checked(int item) const {
    return IsItem(item) && checked_[item];
}

int DeviceChooser::Choose(int item) {
    if (!IsItem(item)) {
        return MidiResult::BadDeviceId;
    }
    // DeviceId is 0 before the first choice, so that choice clears item 1's flag, which was still
    // false.
    if (IsItem(DeviceId + 1)) {
        checked_[DeviceId + 1] = false;
    }
    // The mark moves even when the open below fails, so the menu keeps showing the user's choice.
    checked_[item] = true;
    DeviceId = item - 1;
    output_.Close();
    const int rc = output_.Open(DeviceId);
    if (rc != MidiResult::Ok && showMessage_) {
        showMessage_("Couldn't open midi out, rc = " + std::to_string(rc), output_.LastError());
    }
    return rc;
}

bool DeviceChooser::Lost(int deviceId) {
    // Only the chosen device while it is checked counts, so a second report of the same loss
    // returns false.
    if (deviceId != DeviceId || !IsItem(deviceId + 1) || !checked_[deviceId + 1]) {
        return false;
    }
    checked_[deviceId + 1] = false;
    output_.Close();
    return true;
}

} // namespace tolvane
