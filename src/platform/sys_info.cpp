/*
 * Starts a system information program, trying three sources in a fixed order. A command stored
 * under SysInfoKeyPath is tried first. If it is stored at all, it is the only choice, and if it
 * cannot run the message is shown. Otherwise a folder stored under SysInfoFolderKeyPath is joined
 * with SysInfoFileName. Otherwise each name in DesktopPrograms is given to the launcher. Each
 * StartSysInfo call shows at most one message.
 */
#include "platform/sys_info.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <utility>

namespace tolvane {

SysInfo::SysInfo(KeyStore keys, Launcher programs, ShowMessage showMessage)
    : keys_(std::move(keys)), programs_(std::move(programs)), showMessage_(std::move(showMessage)) {
}

// The list is built once on first use; its order decides which desktop program wins.
const QStringList& SysInfo::DesktopPrograms() {
    static const QStringList programs = {
        QStringLiteral("hardinfo2"),           QStringLiteral("hardinfo"),
        QStringLiteral("kinfocenter"),         QStringLiteral("gnome-system-monitor"),
        QStringLiteral("mate-system-monitor"),
    };
    return programs;
}

bool SysInfo::RunStoredCommand(const QString& command) const {
    // splitCommand honours quotes, so "\"two words\"" stays one argument and ';' is a plain word.
    // An empty or blank command gives no words.
    QStringList words = QProcess::splitCommand(command);
    if (words.isEmpty()) {
        return false;
    }
    // A program named without its folder is looked for on the absolute PATH entries; a relative
    // path would depend on the folder the program was started in, and is not run.
    QString program = words.takeFirst();
    if (!QDir::isAbsolutePath(program)) {
        // An empty result from Find counts as not found.
        program = programs_.Find(program);
        if (program.isEmpty()) {
            return false;
        }
    }
    return QProcess::startDetached(program, words);
}

void SysInfo::StartSysInfo() const {
    QString value;
    // A stored command wins even when it fails: the folder and the desktop programs are not tried.
    if (keys_.GetKeyValue(HKEY_LOCAL_MACHINE, SysInfoKeyPath, SysInfoValueName, value)) {
        if (!RunStoredCommand(value)) {
            showMessage_(SysInfoUnavailableText);
        }
        return;
    }
    if (keys_.GetKeyValue(HKEY_LOCAL_MACHINE, SysInfoFolderKeyPath, SysInfoFolderValueName,
                          value)) {
        // Separators are made '/' and cleanPath drops the doubled slash: "C:/Tools/" gives
        // "C:/Tools/MSINFO32.EXE".
        const QString file =
            QDir::cleanPath(QDir::fromNativeSeparators(value) + QLatin1Char('/') + SysInfoFileName);
        if (!QFileInfo(file).isFile() || !QProcess::startDetached(file, {})) {
            showMessage_(SysInfoUnavailableText);
        }
        return;
    }
    // The loop stops at the first name for which Launch returns true.
    for (const QString& name : DesktopPrograms()) {
        if (programs_.Launch(name)) {
            return;
        }
    }
    showMessage_(SysInfoUnavailableText);
}

} // namespace tolvane
