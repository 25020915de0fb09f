#include "shell/song_recovery.h"

#include "files/atomic_file.h"
#include "files/project_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace tolvane {

namespace {
constexpr int WriteIntervalMs = 10000;
constexpr int FirstWriteDelayMs = 1000;
constexpr int BusyRetryMs = 500;
} // namespace

SongRecovery::SongRecovery(const QString& folder, SongSource song, BusyTest busy, QObject* parent)
    : QObject(parent), folder_(folder), song_(std::move(song)), busy_(std::move(busy)) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { TimerFired(); });
}

SongRecovery::~SongRecovery() = default;

QString SongRecovery::RecoveryPath() const {
    return QDir(folder_).filePath(QStringLiteral("recovery.mia"));
}

QString SongRecovery::UnsavedPath() const {
    return QDir(folder_).filePath(QStringLiteral("unsaved.mia"));
}

std::optional<QString> SongRecovery::Begin() {
    if (folder_.isEmpty() || !QDir().mkpath(folder_)) {
        return std::nullopt;
    }
    const QString lockPath = QDir(folder_).filePath(QStringLiteral("session.lock"));
    const bool lockLeftBehind = QFileInfo::exists(lockPath);
    auto lock = std::make_unique<QLockFile>(lockPath);
    // A lock whose process is gone is taken over at once; a live one means another session.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        return std::nullopt;
    }
    lock_ = std::move(lock);
    if (lockLeftBehind && QFileInfo::exists(RecoveryPath())) {
        return RecoveryPath();
    }
    // A copy without a lock left behind belongs to no crash: an interrupted clean shut-down
    // already kept its song as the closed session's.
    QFile::remove(RecoveryPath());
    return std::nullopt;
}

QDateTime SongRecovery::SavedAt(const QString& path) {
    return QFileInfo(path).lastModified();
}

void SongRecovery::Discard(const QString& path) {
    QFile::remove(path);
}

void SongRecovery::SongChanged() {
    dirty_ = true;
    Schedule();
}

void SongRecovery::Schedule() {
    if (!Active() || timer_.isActive()) {
        return;
    }
    const qint64 since = sinceWrite_.isValid() ? sinceWrite_.elapsed() : WriteIntervalMs;
    timer_.start(static_cast<int>(std::max<qint64>(FirstWriteDelayMs, WriteIntervalMs - since)));
}

void SongRecovery::TimerFired() {
    if (!dirty_) {
        return;
    }
    if (busy_ && busy_()) {
        timer_.start(BusyRetryMs);
        return;
    }
    WriteNow();
}

bool SongRecovery::WriteNow() {
    if (!Active() || !dirty_) {
        return false;
    }
    const WriteResult written =
        WriteFileAtomically(RecoveryPath().toStdString(), FormatProject(song_()));
    sinceWrite_.start();
    return written.Ok;
}

void SongRecovery::SongSaved() {
    dirty_ = false;
    timer_.stop();
    if (Active()) {
        QFile::remove(RecoveryPath());
    }
}

std::optional<QString> SongRecovery::UnsavedSong() const {
    if (folder_.isEmpty() || !QFileInfo::exists(UnsavedPath())) {
        return std::nullopt;
    }
    return UnsavedPath();
}

void SongRecovery::End() {
    timer_.stop();
    if (!Active()) {
        return;
    }
    if (dirty_) {
        WriteFileAtomically(UnsavedPath().toStdString(), FormatProject(song_()));
    }
    QFile::remove(RecoveryPath());
    lock_->unlock();
    lock_.reset();
}

} // namespace tolvane
