#pragma once

#include "song/song.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace tolvane {

// Keeps a copy of the unsaved song on disk so that a crash, a kill or a power cut cannot take it.
//
// The folder holds three files: a lock held while a session runs ("session.lock"), the live copy of
// the song being worked on ("recovery.mia") and the song a session closed without saving
// ("unsaved.mia"). A lock left behind by a process that is gone means that session crashed, and its
// live copy is offered once at the next start. A clean shut-down with unsaved changes keeps the
// song as "unsaved.mia" until a later session closes with another unsaved song.
//
// Copies are written in the project format, replacing the old copy only by a complete new one,
// at most every 10 seconds, never while a mouse gesture is under way (the `busy` test), and always
// on the window's thread, never on the play thread's step path. A second session running at the
// same time keeps no copies, so that two sessions never overwrite each other's.
class SongRecovery : public QObject {
    Q_OBJECT
public:
    using SongSource = std::function<const Song&()>;
    using BusyTest = std::function<bool()>;

    SongRecovery(const QString& folder, SongSource song, BusyTest busy, QObject* parent = nullptr);
    ~SongRecovery() override;

    // Takes this session's lock. Returns the crashed session's copy to offer, if there is one.
    std::optional<QString> Begin();

    // The modification time of a copy, for the offer.
    static QDateTime SavedAt(const QString& path);

    // Removes a crashed session's copy that was declined or could not be read.
    void Discard(const QString& path);

    // The song changed and is not saved: a copy will be written soon.
    void SongChanged();

    // The song on screen is saved, or replaced by a new or opened one: no copy is needed.
    void SongSaved();

    // The song a session closed without saving, if one is kept.
    std::optional<QString> UnsavedSong() const;

    // A clean shut-down: an unsaved song is kept as the closed session's song; the lock goes.
    void End();

    bool Active() const { return lock_ != nullptr; }

    // Writes the copy now when one is due; for tests and for shut-down.
    bool WriteNow();

    QString RecoveryPath() const;
    QString UnsavedPath() const;

private:
    void Schedule();
    void TimerFired();

    QString folder_;
    SongSource song_;
    BusyTest busy_;
    std::unique_ptr<QLockFile> lock_;
    bool dirty_ = false;
    QTimer timer_;
    QElapsedTimer sinceWrite_;
};

} // namespace tolvane
