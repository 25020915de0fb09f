/*
 * Wires each launcher menu item to start its companion program, falling back to a built-in window
 * where one is given. It also keeps the item's enabled state and tooltip in step with whether the
 * program is found. ConnectLaunchers connects each item's triggered signal and checks the item
 * once straight away. Then, for each distinct menu holding items, it connects aboutToShow to
 * recheck that menu's items, so availability is refreshed every time the menu opens.
 */
#include "shell/launcher_menu.h"

#include <QAction>
#include <QMenu>

#include <set>

namespace tolvane {

namespace {

// An item stays enabled while its program is missing only if a built-in window can stand in. When
// the program is found, the tooltip is emptied so that an earlier message does not linger.
void ShowWhetherFound(const LauncherItem& item, const Launcher& launcher, bool hasBuiltIn) {
    const bool found = !launcher.Find(item.fileName).isEmpty();
    item.action->setEnabled(found || hasBuiltIn);
    const QString lookedFor =
        Launcher::NamesLookedFor(item.fileName).join(QStringLiteral("\" or \""));
    if (found) {
        item.action->setToolTip(QString());
    } else if (hasBuiltIn) {
        item.action->setToolTip(
            QStringLiteral("Opens the built-in window: no \"%1\" in the program's folder or on "
                           "PATH")
                .arg(lookedFor));
    } else {
        item.action->setToolTip(
            QStringLiteral("Not installed: no \"%1\" in the program's folder or on PATH")
                .arg(lookedFor));
    }
}

} // namespace

void ConnectLaunchers(const std::vector<LauncherItem>& items, const Launcher& launcher,
                      const BuiltInWindows& builtIns) {
    // A set, so each menu gets one setToolTipsVisible call and one aboutToShow connection, however
    // many items it holds.
    std::set<QMenu*> menus;
    for (const LauncherItem& item : items) {
        const auto builtIn = builtIns.find(item.fileName);
        const std::function<void()> openBuiltIn =
            builtIn != builtIns.end() ? builtIn->second : std::function<void()>();
        QObject::connect(item.action, &QAction::triggered, item.action,
                         [launcher, fileName = item.fileName, openBuiltIn] {
                             if (!launcher.Launch(fileName) && openBuiltIn) {
                                 openBuiltIn();
                             }
                         });
        ShowWhetherFound(item, launcher, static_cast<bool>(openBuiltIn));
        menus.insert(item.menu);
    }
    for (QMenu* menu : menus) {
        menu->setToolTipsVisible(true);
        std::vector<std::pair<LauncherItem, bool>> inMenu;
        for (const LauncherItem& item : items) {
            if (item.menu == menu) {
                // Whether an item has a built-in is fixed here; only whether its program is found
                // is rechecked later.
                inMenu.emplace_back(item, builtIns.count(item.fileName) > 0);
            }
        }
        // The menu is the context object, so the connection goes away with the menu.
        QObject::connect(menu, &QMenu::aboutToShow, menu, [inMenu, launcher] {
            for (const auto& [item, hasBuiltIn] : inMenu) {
                ShowWhetherFound(item, launcher, hasBuiltIn);
            }
        });
    }
}

} // namespace tolvane
