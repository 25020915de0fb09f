#pragma once

#include "midi/midi_output.h"

#include <functional>
#include <string>
#include <vector>

namespace tolvane {

// The MIDI Device menu without its widgets: item 0 "MIDI Mapper" (the built-in synthesizer, device
// id -1), item i + 1 the system device i, as many items as there are devices. The window builds
// its menu from ItemCount and Caption, shows Checked, and calls Choose for a triggered item.
class DeviceChooser {
public:
    // Shows a failure to the user: a message box with an OK button titled "Tolvane Corlune Pro"
    // in the window, a recorder in tests. `reason` says why in words (MidiOutput::LastError: the
    // audio drivers tried, a missing soundfont and what to set), for a detailed text or a log.
    using MessageSink = std::function<void(const std::string& text, const std::string& reason)>;

    DeviceChooser(MidiOutput& output, MessageSink showMessage);

    // The id of the device last chosen: -1 the synthesizer, 0.. a device; 0 until the first choice.
    int DeviceId = 0;

    int ItemCount() const;
    std::string Caption(int item) const; // empty outside 0..ItemCount()-1
    bool Checked(int item) const;

    // The choice of an item, also the first choice at start-up (item 0): the check mark moves to
    // it, the open device is closed and the chosen one opened; a failure is shown as
    // "Couldn't open midi out, rc = " and the code, with the reason. Choosing the checked item
    // reopens its device. Returns the result code of the open; an item outside the menu is ignored
    // (returns MidiResult::BadDeviceId).
    int Choose(int item);

    // The device of id `deviceId` was lost for good (MidiOutput::SetLostHandler): when it is the
    // chosen one, the output is closed (its sounding notes switched off as far as they can be)
    // and no item is checked, until the user chooses one. True when it was the chosen one.
    bool Lost(int deviceId);

private:
    bool IsItem(int item) const { return item >= 0 && item < ItemCount(); }

    MidiOutput& output_;
    MessageSink showMessage_;
    std::vector<bool> checked_;
};

} // namespace tolvane
