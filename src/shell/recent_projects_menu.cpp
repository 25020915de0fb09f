#include "shell/recent_projects_menu.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace tolvane {

namespace {

// "~/music/song.mia" for a project under the home folder; an ampersand is no access key.
QString ItemText(int index, const QString& path) {
    QString shown = path;
    const QString home = QDir::homePath();
    if (!home.isEmpty() && home != QStringLiteral("/") && shown.startsWith(home + u'/')) {
        shown = u'~' + shown.mid(home.size());
    }
    shown.replace(u'&', QStringLiteral("&&"));
    return QStringLiteral("&%1 %2").arg(index + 1).arg(shown);
}

} // namespace

RecentProjectsMenu::RecentProjectsMenu(QMenu* menu, const QString& file, Window window,
                                       QObject* parent)
    : QObject(parent), menu_(menu), recent_(file.toStdString()), hasFile_(!file.isEmpty()),
      window_(std::move(window)) {
    Refresh(true);
}

void RecentProjectsMenu::Add(const QString& path) {
    if (!hasFile_ || path.isEmpty()) {
        return;
    }
    // A list that cannot be written is no reason to trouble the user: the project itself is fine.
    recent_.Add(QFileInfo(path).absoluteFilePath().toStdString());
    FillSoon();
}

void RecentProjectsMenu::Refresh(bool enabled) {
    enabled_ = enabled;
    if (hasFile_) {
        recent_.Load();
    }
    Fill();
}

void RecentProjectsMenu::Fill() {
    menu_->clear();
    items_.clear();
    const std::vector<std::string>& paths = recent_.Paths();
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const QString path = QString::fromStdString(paths[i]);
        QAction* item = menu_->addAction(ItemText(static_cast<int>(i), path));
        item->setToolTip(path);
        item->setStatusTip(path);
        connect(item, &QAction::triggered, this, [this, path] { Choose(path); });
        items_.append(item);
    }
    menu_->addSeparator();
    clearList_ = menu_->addAction(QStringLiteral("Clear List"));
    connect(clearList_, &QAction::triggered, this, [this] {
        recent_.Clear();
        FillSoon();
    });
    menu_->menuAction()->setEnabled(enabled_ && !items_.isEmpty());
}

// The items are made anew once the item being triggered has done its work: an action must not be
// deleted while it is being triggered.
void RecentProjectsMenu::FillSoon() {
    QMetaObject::invokeMethod(
        this, [this] { Fill(); }, Qt::QueuedConnection);
}

// A project that is gone is taken off the list, with a word why nothing opened.
void RecentProjectsMenu::Choose(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        recent_.Remove(path.toStdString());
        FillSoon();
        window_.ShowMessage(
            QStringLiteral("\"%1\" no longer exists; it has been removed from the recent projects.")
                .arg(path));
        return;
    }
    window_.Open(path);
}

} // namespace tolvane
