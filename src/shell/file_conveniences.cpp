/*
 * Wires the two routes to a file besides File > Open: the recent-projects submenu and
 * drag-and-drop onto the main window. The recent list is kept in a "recent" file under configDir
 * and refreshed each time the File menu is about to show; drops arrive through an event filter on
 * the window. Both routes end in DocumentCommands, with OpenExisting for projects and ImportMidi
 * for MIDI drops, and both refuse while play is running. SongCheckpoint is called when the
 * document changes and lists the song's path only after a new checkpoint.
 */
#include "shell/file_conveniences.h"

#include "document/song_document.h"
#include "playback/play_session.h"
#include "shell/dialogs.h"
#include "shell/document_commands.h"
#include "shell/file_drop.h"
#include "shell/main_menu.h"
#include "shell/recent_projects_menu.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QWidget>

#include <optional>

namespace tolvane {

FileConveniences::FileConveniences(QWidget& window, const MainMenu& menu,
                                   const SongDocument& document, DocumentCommands& commands,
                                   const PlaySession& play, Dialogs& dialogs,
                                   const QString& configDir)
    : document_(document), commands_(commands), play_(play) {
    recent_ = std::make_unique<RecentProjectsMenu>(
        menu.mRecentProjects,
        configDir.isEmpty() ? QString() : configDir + QStringLiteral("/recent"),
        RecentProjectsMenu::Window{[this](const QString& path) {
                                       // Play can start after the menu was shown, so a pick made
                                       // while playing is dropped.
                                       if (!play_.Playing()) {
                                           commands_.OpenExisting(path);
                                       }
                                   },
                                   [&dialogs](const QString& text) { dialogs.ShowMessage(text); }});
    // Before File opens, the recent menu is refreshed and told whether play is stopped.
    connect(menu.mFile, &QMenu::aboutToShow, this, [this] { recent_->Refresh(!play_.Playing()); });

    window.setAcceptDrops(true);
    window.installEventFilter(this);
}

FileConveniences::~FileConveniences() = default;

void FileConveniences::SongCheckpoint() {
    // An unchanged checkpoint count means no new checkpoint since the last call, so repeated calls
    // add the path only once.
    if (document_.Checkpoints() == checkpoints_) {
        return;
    }
    checkpoints_ = document_.Checkpoints();
    // An untitled song has no path to list.
    if (!document_.Untitled()) {
        recent_->Add(QString::fromStdString(document_.Path()));
    }
}

// The window's drags and drops come here first and end here.
bool FileConveniences::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto& drag = static_cast<QDragMoveEvent&>(*event);
        if (AcceptsDrop(drag.mimeData())) {
            drag.acceptProposedAction();
        } else {
            drag.ignore();
        }
        // Both drag events are consumed here. The accept or ignore flag tells Qt whether to show
        // the drop as possible over the window.
        return true;
    }
    case QEvent::Drop:
        Drop(static_cast<QDropEvent&>(*event));
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

// Only while File > Open could run: not during play.
bool FileConveniences::AcceptsDrop(const QMimeData* mime) const {
    const std::optional<DroppedFile> file =
        mime != nullptr ? DroppedFileOf(*mime) : std::optional<DroppedFile>();
    // The path must name an existing regular file; folders and paths that are gone are refused.
    return file && QFileInfo(file->path).isFile() && !play_.Playing();
}

// The file opens once the drop has ended, so that a message about it does not hold the program
// the file came from.
void FileConveniences::Drop(QDropEvent& event) {
    // Checked again at drop time, because play may have started or the file gone since the drag
    // entered.
    if (!AcceptsDrop(event.mimeData())) {
        event.ignore();
        return;
    }
    event.acceptProposedAction();
    // AcceptsDrop has just found a DroppedFile in this same mime data, so the optional holds a
    // value here.
    const DroppedFile file = *DroppedFileOf(*event.mimeData());
    // The lambda captures the file by value because the queued call runs after the drop event has
    // ended.
    QMetaObject::invokeMethod(
        this,
        [this, file] {
            // Play may have started between the drop and the queued call, so it is checked once
            // more.
            if (!play_.Playing()) {
                OpenDropped(file);
            }
        },
        Qt::QueuedConnection);
}

// A project opens as File > Open opens it; a Standard MIDI File is imported.
void FileConveniences::OpenDropped(const DroppedFile& file) {
    // Every kind other than MidiFile goes through OpenExisting.
    if (file.kind == DroppedFile::Kind::MidiFile) {
        commands_.ImportMidi(file.path);
    } else {
        commands_.OpenExisting(file.path);
    }
}

} // namespace tolvane
