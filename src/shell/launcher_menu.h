#pragma once

#include "platform/launcher.h"
#include "shell/main_menu.h"

#include <vector>

namespace tolvane {

// Makes each companion item start its program when chosen. The launch returns at once and
// touches nothing else: not the song, the view, the MIDI output or the focus. An item whose
// program is missing does nothing.
void ConnectLaunchers(const std::vector<LauncherItem>& items, const Launcher& launcher);

} // namespace tolvane
