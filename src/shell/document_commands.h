#pragma once

#include "song/song.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {

class Dialogs;
struct AudioTarget;
class SongDocument;
class SongRecovery;

// The File menu's commands on the song document, with their dialogs and messages: Open, Save,
// Save as, the MIDI export, and bringing back a kept copy of an unsaved song. What a replaced song
// looks like on screen is the window's.
class DocumentCommands {
public:
    struct Window {
        // Another song took the place of the one on screen: show it from its start.
        std::function<void()> ShowReplacedSong;
        // The kept copies changed: the menu items that offer them follow.
        std::function<void()> UpdateMenus;
    };

    DocumentCommands(SongDocument& document, Dialogs& dialogs, Window window);

    // The keeper of copies of unsaved songs, once it is running. From then on, an unsaved song
    // that anything replaces (New, Open, Import, Recover Unsaved Song, a recent project, a drop)
    // is kept first, for File > Recover Unsaved Song.
    void SetRecovery(SongRecovery* recovery);

    // File > Open: asks for a project and opens it.
    void Open();
    // Opens the project at `path` when a file of that name exists (the command line); a file that
    // cannot be read is reported. Returns whether the song was replaced.
    bool OpenExisting(const QString& path);

    // File > Save: to the song's own file, or as Save as while it is untitled.
    void Save();
    // File > Save as: asks for a name, with ".mia" appended unless the name has it.
    void SaveAs();
    // File > Export > MIDI File...: asks for a name, with ".mid" appended unless the name has it.
    void ExportMidi(const TrackSet& hidden);

    // Sessions ended without shutting down: their copies, newest first, are offered one after
    // another to be restored or discarded, until one is restored; the others are kept for File >
    // Recover Unsaved Song, and so are all of them when `offer` is false (a project named on the
    // command line is not to be replaced).
    void OfferCrashRecovery(const std::vector<QString>& copies, bool offer);
    // File > Recover Unsaved Song: the song a session closed without saving comes back.
    void RecoverUnsaved(const QString& path);
    // A new song took the place of the one on screen.
    void SongIsNew() { recoveredFrom_.clear(); }

    // File > Export > Audio File...: asks for a name and a type; nothing when cancelled.
    std::optional<AudioTarget> AskAudioExportTarget();

private:
    bool Load(const QString& path);
    bool Recover(const QString& path);
    void SaveTo(const QString& path);
    QString StartPath(const char* extension) const;
    void Remember(const std::string& chosenPath);

    SongDocument& document_;
    Dialogs& dialogs_;
    Window window_;
    SongRecovery* recovery_ = nullptr;
    QString recoveredFrom_;  // the closed session's copy the song on screen came from
    std::string lastFolder_; // where the last file chosen in a dialog lies

public:
    // File > Import MIDI File...: asks for a MIDI file and imports it.
    void ImportMidiFile();
    // Imports the MIDI file at `path` in place of the song on screen, as an untitled song not yet
    // saved with no history, and shows the import's report when it changed, dropped or left out
    // anything; a refused file is reported with its reason and the song stays. Not during play.
    // Returns whether the song was replaced.
    bool ImportMidi(const QString& path);
    // The file named on the command line, when a file of that name exists: a MIDI file (".mid",
    // ".midi") is imported, anything else opened as a project.
    bool OpenFromCommandLine(const QString& path);
};

} // namespace tolvane
