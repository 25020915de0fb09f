#pragma once

#include "midi/device_chooser.h"

namespace tolvane {

class Dialogs;
class MainMenu;
class MidiOutput;

// The MIDI Device menu on the window: its items, the check mark on the chosen one, and the report
// of an output that does not open, in a box and on the terminal.
class DeviceMenu {
public:
    // Fills the menu with "MIDI Mapper" and the system's outputs; nothing is opened yet.
    DeviceMenu(MidiOutput& output, MainMenu& menu, Dialogs& dialogs);

    // The Click of item `item`: the device opens and the check mark moves to it.
    void DeviceClick(int item);

private:
    MainMenu& menu_;
    DeviceChooser chooser_;
};

} // namespace tolvane
