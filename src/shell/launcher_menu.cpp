#include "shell/launcher_menu.h"

#include <QAction>

namespace tolvane {

void ConnectLaunchers(const std::vector<LauncherItem>& items, const Launcher& launcher) {
    for (const LauncherItem& item : items) {
        QObject::connect(item.action, &QAction::triggered, item.action,
                         [launcher, fileName = item.fileName] { launcher.Launch(fileName); });
    }
}

} // namespace tolvane
