#pragma once

#include <QString>
#include <QStringList>

namespace tolvane {

// Starts a companion program by its bare file name, the way a desktop opens a program it is
// given without a folder. The program's own folder is searched first, then each folder of the
// search path; in each folder the name is tried as given and, when it ends in ".exe", without
// that ending, since companions built for this platform carry no such suffix.
class Launcher {
public:
    // `programDir`: the folder of the running program (may be empty: not searched).
    // `pathVariable`: the search path in the PATH variable's form, folders joined by ':'.
    Launcher(QString programDir, QString pathVariable);

    // A launcher over this process's own PATH.
    static Launcher FromEnvironment(const QString& programDir);

    // The full path of the first executable regular file found for `fileName`, or "" when there
    // is none. Names holding a folder separator are not looked up.
    QString Find(const QString& fileName) const;

    // Starts the program found for `fileName` detached, with no arguments and no shell, in its
    // own folder, and returns at once without waiting for it. A program that is not found or
    // cannot be started is passed over silently; the result says whether one was started.
    bool Launch(const QString& fileName) const;

    // True for an existing regular file (links followed) that this user may execute.
    static bool IsExecutableFile(const QString& path);

    // The names looked for in each folder for `fileName`, in order: as given, then without a
    // trailing ".exe".
    static QStringList NamesLookedFor(const QString& fileName);

private:
    QStringList folders_; // in search order
};

} // namespace tolvane
