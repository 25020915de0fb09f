#include "platform/launcher.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <utility>

namespace tolvane {

namespace {

const QString ExeSuffix = QStringLiteral(".exe");

} // namespace

// The names a companion may carry here: as given, then without a trailing ".exe".
QStringList Launcher::NamesLookedFor(const QString& fileName) {
    QStringList names{fileName};
    if (fileName.endsWith(ExeSuffix, Qt::CaseInsensitive) && fileName.size() > ExeSuffix.size()) {
        names << fileName.left(fileName.size() - ExeSuffix.size());
    }
    return names;
}

Launcher::Launcher(QString programDir, QString pathVariable) {
    if (!programDir.isEmpty()) {
        folders_ << std::move(programDir);
    }
    // An empty or relative entry ("." or "bin") would mean a folder relative to the current one,
    // which depends on how the program was started; it is not searched.
    for (const QString& folder : pathVariable.split(QDir::listSeparator(), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(folder)) {
            folders_ << folder;
        }
    }
}

Launcher Launcher::FromEnvironment(const QString& programDir) {
    return Launcher(programDir, qEnvironmentVariable("PATH"));
}

bool Launcher::IsExecutableFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

QString Launcher::Find(const QString& fileName) const {
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) ||
        fileName.contains(QDir::separator())) {
        return {};
    }
    const QStringList names = NamesLookedFor(fileName);
    for (const QString& folder : folders_) {
        const QDir dir(folder);
        for (const QString& name : names) {
            const QString path = dir.absoluteFilePath(name);
            if (IsExecutableFile(path)) {
                return path;
            }
        }
    }
    return {};
}

bool Launcher::Launch(const QString& fileName) const {
    const QString program = Find(fileName);
    if (program.isEmpty()) {
        return false;
    }
    return QProcess::startDetached(program, {}, QFileInfo(program).absolutePath());
}

} // namespace tolvane
