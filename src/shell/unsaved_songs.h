#pragma once

#include <QString>

#include <functional>
#include <memory>

class QObject;

namespace tolvane {

class Dialogs;
class DocumentCommands;
class MainMenu;
class SongDocument;
class SongRecovery;

// File > Recover Unsaved Song and the copies behind it: the keeper of copies follows the
// document, the menu lists the songs kept, and choosing one brings it back. Nothing of it is open
// to the user during play.
class UnsavedSongs {
public:
    struct Window {
        std::function<bool()> GestureUnderWay; // no copy is written during a mouse gesture
        std::function<bool()> Playing;
    };

    UnsavedSongs(const SongDocument& document, DocumentCommands& commands, MainMenu& menu,
                 Dialogs& dialogs, Window window);
    ~UnsavedSongs();

    // Begins keeping copies in `folder` (none when empty). The songs of sessions that crashed are
    // offered to be restored, or kept for the menu when `offer` is false. `parent` owns the
    // keeper's timer.
    void Start(const QString& folder, bool offer, QObject* parent);

    // The document changed: a copy of an unsaved song becomes due; a saved one needs none.
    void DocumentChanged();

    // The menu lists the kept songs; they can be chosen while `enabled`.
    void ShowInMenu(bool enabled);

    // A clean shut-down: an unsaved song on screen is kept for the next session.
    void End();

    SongRecovery* Recovery() const { return recovery_.get(); }

private:
    void Recover(const QString& path);

    const SongDocument& document_;
    DocumentCommands& commands_;
    MainMenu& menu_;
    Dialogs& dialogs_;
    Window window_;
    std::unique_ptr<SongRecovery> recovery_;
};

} // namespace tolvane
