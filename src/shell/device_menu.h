#pragma once

#include "midi/device_chooser.h"

#include <QString>

#include <functional>
#include <memory>

namespace tolvane {

class Dialogs;
class InputMenu;
class MainMenu;
class MidiInput;
class MidiOutput;
struct Form1Options;

// The MIDI Device menu on the window: its items, the check mark on the chosen one, the report of
// an output that does not open, in a box and on the terminal, and the Input submenu. An output
// lost for good (its JACK server stopped) ends play, is closed and is reported; the user may
// choose another.
class DeviceMenu {
public:
    struct Window {
        MidiOutput& output;
        MainMenu& menu;
        Dialogs& dialogs;
        const Form1Options& options;         // the input ports and the configuration folder
        std::function<void()> outputChanged; // after a choice of the user's
        std::function<void()> stopPlay;
    };

    // Fills the menu with "MIDI Mapper", the system's outputs and the Input submenu, and opens
    // the remembered input; no output is opened yet.
    explicit DeviceMenu(Window window);
    ~DeviceMenu();
    DeviceMenu(const DeviceMenu&) = delete;
    DeviceMenu& operator=(const DeviceMenu&) = delete;

    // The Click of item `item`: the device opens and the check mark moves to it.
    void DeviceClick(int item);

    // The Input submenu; the window sets where its messages go (InputMenu::SetMessageReceiver).
    InputMenu& Input() const { return *input_; }

private:
    void OutputLost(int deviceId, const QString& why);
    void ShowChecks();

    MidiOutput& output_;
    MainMenu& menu_;
    Dialogs& dialogs_;
    std::function<void()> stopPlay_;
    DeviceChooser chooser_;
    std::unique_ptr<InputMenu> input_;
};

} // namespace tolvane
