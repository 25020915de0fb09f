#pragma once

#include "files/atomic_file.h"
#include "song/song.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace tolvane {

// Keeps a copy of the unsaved song on disk so that a crash, a kill or a power cut cannot take it.
//
// Every running session has its own lock and its own live copy in the folder, named by the
// session ("session-ID.lock", "recovery-ID.mia"), so that several windows never overwrite each
// other's copies. A lock left behind by a process that is gone, an empty or unreadable lock, or
// one older than the machine's boot means that session crashed: its live copy is offered at the
// next start. A lock of another machine (a shared home) belongs to a session still running there
// and is left alone. A clean shut-down with unsaved changes keeps the song as "unsaved-ID.mia",
// and so does a song replaced on screen while unsaved ("unsaved-ID-N.mia" where the name is
// taken); the eight newest such songs stay reachable from the File menu.
//
// Copies are written in the project format, replacing the old copy only by a complete new one,
// at most every 10 seconds, never while a mouse gesture is under way (the `busy` test), and always
// on the window's thread, never on the play thread's step path. When no copies can be kept (the
// folder cannot be made or written, the lock cannot be taken) the user is told once, and the
// session goes on without them.
class SongRecovery : public QObject {
    Q_OBJECT
public:
    using SongSource = std::function<const Song&()>;
    using BusyTest = std::function<bool()>;
    using Report = std::function<void(const QString& text)>;

    SongRecovery(const QString& folder, SongSource song, BusyTest busy, QObject* parent = nullptr);
    ~SongRecovery() override;

    // Where the one message about copies that cannot be kept goes.
    void SetReport(Report report) { report_ = std::move(report); }

    // Takes this session's lock. Returns the copies of crashed sessions, newest first; each is
    // then restored and discarded, discarded, or kept.
    std::vector<QString> Begin();

    // The modification time of a copy, for the offer and the menu.
    static QDateTime SavedAt(const QString& path);

    // Removes a copy that was declined, restored or saved, or could not be read.
    void Discard(const QString& path);

    // Keeps a crashed session's copy beside the closed sessions' songs, for the File menu.
    void Keep(const QString& path);

    // Keeps an unsaved song that another song is taking the place of, as a closed session's song
    // is kept, unless it is still exactly the kept song `recoveredFrom` that it was brought back
    // from (that one stays listed).
    void KeepReplaced(const Song& song, const QString& recoveredFrom);

    // The song changed and is not saved: a copy will be written soon.
    void SongChanged();

    // The song on screen is saved, undone back to what was saved, or replaced by a new or opened
    // one: no copy is needed.
    void SongSaved();

    // The songs sessions closed without saving, newest first, at most eight.
    std::vector<QString> UnsavedSongs() const;

    // A clean shut-down: an unsaved song is kept as the closed session's song; the lock goes.
    void End();

    bool Active() const { return lock_ != nullptr; }

    // Writes the copy now when one is due; for tests and for shut-down.
    bool WriteNow();

    // This session's live copy.
    QString RecoveryPath() const;

private:
    void Schedule();
    void TimerFired();
    void CannotKeepCopies(const QString& reason);
    // Writes `song` as a closed session's song under a name no kept song has, and lets only the
    // newest kept songs stay.
    WriteResult KeepSong(const Song& song);
    void TrimKeptSongs();
    QString FreeKeptPath(const QString& sessionPart) const;
    std::vector<QString> TakeOverCrashedSessions();

    QString folder_;
    QString id_;
    SongSource song_;
    BusyTest busy_;
    Report report_;
    std::unique_ptr<QLockFile> lock_;
    bool dirty_ = false;
    bool reported_ = false;
    QTimer timer_;
    QElapsedTimer sinceWrite_;
};

} // namespace tolvane
