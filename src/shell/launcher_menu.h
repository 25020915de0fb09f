#pragma once

#include "platform/launcher.h"
#include "shell/main_menu.h"

#include <QString>

#include <functional>
#include <map>
#include <vector>

namespace tolvane {

// Makes each companion item start its program when chosen. The launch returns at once and
// touches nothing else: not the song, the view, the MIDI output or the focus.
//
// An item whose program is not found is shown disabled, with a tooltip naming the program looked
// for; an item with a built-in stand-in in `builtIns` (by file name) opens that instead, and its
// tooltip says so. Whether a program is found is checked now and again each time a menu holding
// the item is about to show, so that a companion installed while the window is open becomes
// available; a shortcut of an item follows what its menu showed last.
using BuiltInWindows = std::map<QString, std::function<void()>>;
void ConnectLaunchers(const std::vector<LauncherItem>& items, const Launcher& launcher,
                      const BuiltInWindows& builtIns = {});

} // namespace tolvane
