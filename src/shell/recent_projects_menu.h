#pragma once

#include "files/recent_projects.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QMenu;

namespace tolvane {

// File > Recent Projects: the projects opened or saved last, newest first, each an item that opens
// it, then "Clear List". The list is kept in a file that every session shares and is read afresh
// whenever the menu is filled.
class RecentProjectsMenu : public QObject {
    Q_OBJECT
public:
    struct Window {
        std::function<void(const QString& path)> Open; // opens an existing project
        std::function<void(const QString& text)> ShowMessage;
    };

    // No file: the list stays empty and the menu disabled.
    RecentProjectsMenu(QMenu* menu, const QString& file, Window window, QObject* parent = nullptr);

    // A project was opened or saved: it goes to the top of the list.
    void Add(const QString& path);

    // Fills the menu from the file. It can be used while `enabled` (not during play) and while the
    // list holds a project.
    void Refresh(bool enabled);

    QMenu* Menu() const { return menu_; }
    QList<QAction*> Items() const { return items_; }
    QAction* ClearList() const { return clearList_; }

private:
    void Choose(const QString& path);
    void Fill();
    void FillSoon();

    QMenu* menu_;
    RecentProjects recent_;
    bool hasFile_;
    Window window_;
    QList<QAction*> items_;
    QAction* clearList_ = nullptr;
    bool enabled_ = true;
};

} // namespace tolvane
