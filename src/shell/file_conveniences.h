#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QDropEvent;
class QMimeData;
class QWidget;

namespace tolvane {

class Dialogs;
class DocumentCommands;
class MainMenu;
class PlaySession;
class RecentProjectsMenu;
class SongDocument;
struct DroppedFile;

// The ways to a file besides File > Open: File > Recent Projects, and a file dropped on the
// window (a project opens as File > Open opens it, a Standard MIDI File is imported). Like File >
// Open, neither is open to the user during play.
class FileConveniences : public QObject {
    Q_OBJECT
public:
    // The recent projects are kept in `configDir`; none when it is empty. Drops are taken on
    // `window`.
    FileConveniences(QWidget& window, const MainMenu& menu, const SongDocument& document,
                     DocumentCommands& commands, const PlaySession& play, Dialogs& dialogs,
                     const QString& configDir);
    ~FileConveniences() override;

    RecentProjectsMenu& Recent() const { return *recent_; }

    // The document changed: a song just opened or saved goes to the top of the recent projects.
    void SongCheckpoint();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool AcceptsDrop(const QMimeData* mime) const;
    void Drop(QDropEvent& event);
    void OpenDropped(const DroppedFile& file);

    const SongDocument& document_;
    DocumentCommands& commands_;
    const PlaySession& play_;
    std::unique_ptr<RecentProjectsMenu> recent_;
    int checkpoints_ = 0; // the document's checkpoints seen
};

} // namespace tolvane
