#include "shell/song_recovery.h"

#include "files/atomic_file.h"
#include "files/project_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <optional>
#include <string>

namespace tolvane {

namespace {
constexpr int WriteIntervalMs = 10000;
constexpr int FirstWriteDelayMs = 1000;
constexpr int BusyRetryMs = 500;
constexpr int KeptSongs = 8;
// A lock that holds nothing may be one another session is just writing.
constexpr qint64 EmptyLockSettleMs = 10000;

const QString LockPrefix = QStringLiteral("session");
const QString LockSuffix = QStringLiteral(".lock");
const QString CopyPrefix = QStringLiteral("recovery");
const QString KeptPrefix = QStringLiteral("unsaved");
const QString SongSuffix = QStringLiteral(".mia");

// The moment the machine started, from the kernel; nothing where it cannot be read.
std::optional<QDateTime> BootTime() {
    std::ifstream stat("/proc/stat");
    std::string word;
    while (stat >> word) {
        if (word == "btime") {
            long long seconds = 0;
            if (stat >> seconds) {
                return QDateTime::fromSecsSinceEpoch(seconds);
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Whether the session that holds the lock file is gone. A lock of this machine whose process has
// ended is taken over and removed by QLockFile; an empty or unreadable lock, or one from before
// the machine started, cannot belong to a running session either. A lock of another machine
// belongs to a session there.
bool SessionIsGone(const QFileInfo& lock) {
    if (!lock.isFile()) {
        return false;
    }
    QFile file(lock.filePath());
    const bool readable = file.open(QIODevice::ReadOnly) && !file.read(64).trimmed().isEmpty();
    if (!readable) {
        return lock.lastModified().msecsTo(QDateTime::currentDateTime()) > EmptyLockSettleMs;
    }
    if (const std::optional<QDateTime> boot = BootTime(); boot && lock.lastModified() < *boot) {
        return true;
    }
    QLockFile probe(lock.filePath());
    probe.setStaleLockTime(0);
    if (probe.tryLock(0)) {
        probe.unlock();
        return true;
    }
    return false;
}

// The part of a file name between its prefix and its suffix: a session's ID with its dash, or
// nothing for the single lock and copy of earlier versions.
QString SessionPart(const QString& fileName, const QString& prefix, const QString& suffix) {
    return fileName.mid(prefix.size(), fileName.size() - prefix.size() - suffix.size());
}

// A name no other session, here or on another machine sharing the folder, has used: the process,
// the time it started keeping copies, and a count for several windows of one process.
QString NewSessionId() {
    static std::atomic<int> started{0};
    return QStringLiteral("%1-%2-%3")
        .arg(QCoreApplication::applicationPid())
        .arg(QDateTime::currentMSecsSinceEpoch())
        .arg(started++);
}

} // namespace

SongRecovery::SongRecovery(const QString& folder, SongSource song, BusyTest busy, QObject* parent)
    : QObject(parent), folder_(folder), id_(NewSessionId()), song_(std::move(song)),
      busy_(std::move(busy)) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { TimerFired(); });
}

SongRecovery::~SongRecovery() = default;

QString SongRecovery::RecoveryPath() const {
    return QDir(folder_).filePath(CopyPrefix + QLatin1Char('-') + id_ + SongSuffix);
}

std::vector<QString> SongRecovery::Begin() {
    if (folder_.isEmpty()) {
        return {};
    }
    if (!QDir().mkpath(folder_)) {
        CannotKeepCopies(QStringLiteral("the folder cannot be created"));
        return {};
    }
    std::vector<QString> crashed = TakeOverCrashedSessions();
    auto lock = std::make_unique<QLockFile>(
        QDir(folder_).filePath(LockPrefix + QLatin1Char('-') + id_ + LockSuffix));
    if (!lock->tryLock(0)) {
        CannotKeepCopies(QStringLiteral("the folder does not allow new files"));
        return crashed;
    }
    lock_ = std::move(lock);
    return crashed;
}

// The copies of the sessions whose locks were left behind, newest first; their locks go. A copy
// whose session holds no lock belongs to no crash: that session ended cleanly, or was cut short
// after it had kept its song, so the copy goes too.
std::vector<QString> SongRecovery::TakeOverCrashedSessions() {
    const QDir dir(folder_);
    std::vector<QString> crashed;
    for (const QFileInfo& lock : dir.entryInfoList({LockPrefix + QLatin1Char('*') + LockSuffix},
                                                   QDir::Files | QDir::Hidden)) {
        if (!SessionIsGone(lock)) {
            continue;
        }
        QFile::remove(lock.filePath());
        const QString copy = dir.filePath(
            CopyPrefix + SessionPart(lock.fileName(), LockPrefix, LockSuffix) + SongSuffix);
        if (QFileInfo(copy).isFile()) {
            crashed.push_back(copy);
        }
    }
    for (const QFileInfo& copy : dir.entryInfoList({CopyPrefix + QLatin1Char('*') + SongSuffix},
                                                   QDir::Files | QDir::Hidden)) {
        const QString lock = dir.filePath(
            LockPrefix + SessionPart(copy.fileName(), CopyPrefix, SongSuffix) + LockSuffix);
        const bool offered =
            std::find(crashed.begin(), crashed.end(), copy.filePath()) != crashed.end();
        if (!offered && !QFileInfo::exists(lock)) {
            QFile::remove(copy.filePath());
        }
    }
    std::sort(crashed.begin(), crashed.end(),
              [](const QString& a, const QString& b) { return SavedAt(a) > SavedAt(b); });
    return crashed;
}

void SongRecovery::CannotKeepCopies(const QString& reason) {
    if (reported_) {
        return;
    }
    reported_ = true;
    if (report_) {
        report_(QStringLiteral("Copies of unsaved work cannot be kept in \"%1\": %2. The work goes "
                               "on, but what is not saved would be lost in a crash.")
                    .arg(QDir::toNativeSeparators(folder_), reason));
    }
}

QDateTime SongRecovery::SavedAt(const QString& path) {
    return QFileInfo(path).lastModified();
}

void SongRecovery::Discard(const QString& path) {
    QFile::remove(path);
}

void SongRecovery::Keep(const QString& path) {
    QFile::rename(path,
                  FreeKeptPath(SessionPart(QFileInfo(path).fileName(), CopyPrefix, SongSuffix)));
}

// `sessionPart`: the session's ID with its dash, or nothing.
QString SongRecovery::FreeKeptPath(const QString& sessionPart) const {
    const QDir dir(folder_);
    QString kept = dir.filePath(KeptPrefix + sessionPart + SongSuffix);
    for (int n = 1; QFileInfo::exists(kept); ++n) {
        kept = dir.filePath(KeptPrefix + sessionPart + QStringLiteral("-%1").arg(n) + SongSuffix);
    }
    return kept;
}

void SongRecovery::KeepReplaced(const Song& song, const QString& recoveredFrom) {
    if (!Active()) {
        return;
    }
    if (!recoveredFrom.isEmpty()) {
        QFile copy(recoveredFrom);
        if (copy.open(QIODevice::ReadOnly) && copy.readAll().toStdString() == FormatProject(song)) {
            return;
        }
    }
    if (const WriteResult written = KeepSong(song); !written.Ok) {
        CannotKeepCopies(QString::fromStdString(written.Error));
    }
}

WriteResult SongRecovery::KeepSong(const Song& song) {
    WriteResult written = WriteFileAtomically(FreeKeptPath(QLatin1Char('-') + id_).toStdString(),
                                              FormatProject(song));
    TrimKeptSongs();
    return written;
}

// Only the newest closed songs are kept.
void SongRecovery::TrimKeptSongs() {
    const QFileInfoList kept = QDir(folder_).entryInfoList(
        {KeptPrefix + QLatin1Char('*') + SongSuffix}, QDir::Files | QDir::Hidden, QDir::Time);
    for (qsizetype i = KeptSongs; i < kept.size(); ++i) {
        QFile::remove(kept[i].filePath());
    }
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
    if (!written.Ok) {
        CannotKeepCopies(QString::fromStdString(written.Error));
    }
    return written.Ok;
}

void SongRecovery::SongSaved() {
    dirty_ = false;
    timer_.stop();
    if (Active()) {
        QFile::remove(RecoveryPath());
    }
}

std::vector<QString> SongRecovery::UnsavedSongs() const {
    std::vector<QString> songs;
    if (folder_.isEmpty()) {
        return songs;
    }
    const QFileInfoList kept = QDir(folder_).entryInfoList(
        {KeptPrefix + QLatin1Char('*') + SongSuffix}, QDir::Files | QDir::Hidden, QDir::Time);
    for (const QFileInfo& song : kept) {
        if (songs.size() == KeptSongs) {
            break;
        }
        songs.push_back(song.filePath());
    }
    return songs;
}

void SongRecovery::End() {
    timer_.stop();
    if (!Active()) {
        return;
    }
    // Nothing more can be told at shut-down.
    if (dirty_) {
        KeepSong(song_());
    } else {
        TrimKeptSongs();
    }
    QFile::remove(RecoveryPath());
    lock_->unlock();
    lock_.reset();
}

} // namespace tolvane
