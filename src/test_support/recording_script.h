#pragma once

// Test support: a stand-in companion program that records each of its runs.

#include <QDeadlineTimer>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QThread>

#include <utility>

namespace tolvane {

// A shell script that appends one line to a log file each time it runs: the number of arguments
// it was given.
class RecordingScript {
public:
    // Writes the script to `path`, executable, logging to `logPath`.
    RecordingScript(QString path, QString logPath)
        : path_(std::move(path)), logPath_(std::move(logPath)) {
        QFile script(path_);
        if (script.open(QIODevice::WriteOnly)) {
            QString quotedLog = logPath_;
            quotedLog.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
            script.write(
                QStringLiteral("#!/bin/sh\necho \"$#\" >> '%1'\n").arg(quotedLog).toLocal8Bit());
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    }

    const QString& Path() const { return path_; }

    // The lines logged so far.
    QStringList Runs() const {
        QFile log(logPath_);
        if (!log.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromLocal8Bit(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The lines logged, once there are at least `count` or after a generous bound, whichever
    // comes first. The started program runs on its own; this only waits for its trace.
    QStringList WaitForRuns(int count) const {
        const QDeadlineTimer deadline(20000);
        QStringList runs = Runs();
        while (runs.size() < count && !deadline.hasExpired()) {
            QThread::msleep(20);
            runs = Runs();
        }
        return runs;
    }

private:
    QString path_;
    QString logPath_;
};

} // namespace tolvane
