#include "shell/launcher_menu.h"

#include <QAction>
#include <QMenu>

#include <set>

namespace tolvane {

namespace {

void ShowWhetherFound(const LauncherItem& item, const Launcher& launcher) {
    const bool found = !launcher.Find(item.fileName).isEmpty();
    item.action->setEnabled(found);
    item.action->setToolTip(
        found ? QString()
              : QStringLiteral("Not installed: no \"%1\" in the program's folder or on PATH")
                    .arg(Launcher::NamesLookedFor(item.fileName).join(QStringLiteral("\" or \""))));
}

} // namespace

void ConnectLaunchers(const std::vector<LauncherItem>& items, const Launcher& launcher) {
    std::set<QMenu*> menus;
    for (const LauncherItem& item : items) {
        QObject::connect(item.action, &QAction::triggered, item.action,
                         [launcher, fileName = item.fileName] { launcher.Launch(fileName); });
        ShowWhetherFound(item, launcher);
        menus.insert(item.menu);
    }
    for (QMenu* menu : menus) {
        menu->setToolTipsVisible(true);
        std::vector<LauncherItem> inMenu;
        for (const LauncherItem& item : items) {
            if (item.menu == menu) {
                inMenu.push_back(item);
            }
        }
        QObject::connect(menu, &QMenu::aboutToShow, menu, [inMenu, launcher] {
            for (const LauncherItem& item : inMenu) {
                ShowWhetherFound(item, launcher);
            }
        });
    }
}

} // namespace tolvane
