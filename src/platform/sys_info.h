#pragma once

#include "platform/key_store.h"
#include "platform/launcher.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace tolvane {

// Where the system information program is looked for.
inline const QString SysInfoKeyPath = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
inline const QString SysInfoValueName = QStringLiteral("PATH");
inline const QString SysInfoFolderKeyPath =
    QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");
inline const QString SysInfoFolderValueName = QStringLiteral("MSINFO");
inline const QString SysInfoFileName = QStringLiteral("MSINFO32.EXE");
inline const QString SysInfoUnavailableText =
    QStringLiteral("System Information Is Unavailable At This Time");

// Starts the system's information program, or tells the user it has none.
class SysInfo {
public:
    using ShowMessage = std::function<void(const QString& text)>;

    // `programs`: where the desktop's own information programs are looked for (its search path;
    // its program folder is best left empty). `showMessage` shows a message box with OK.
    SysInfo(KeyStore keys, Launcher programs, ShowMessage showMessage);

    // The desktop information programs tried, in order, when the key store names none.
    static const QStringList& DesktopPrograms();

    // In order: the command stored under SysInfoKeyPath (a program and its arguments, split as a
    // command line but never given to a shell); else MSINFO32.EXE in the folder stored under
    // SysInfoFolderKeyPath; else, when neither value is stored, the first desktop information
    // program found. Each is started detached. When the one chosen is missing or cannot be
    // started, the message SysInfoUnavailableText is shown.
    void StartSysInfo() const;

private:
    bool RunStoredCommand(const QString& command) const;

    KeyStore keys_;
    Launcher programs_;
    ShowMessage showMessage_;
};

} // namespace tolvane
