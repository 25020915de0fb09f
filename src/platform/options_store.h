#pragma once

#include <QByteArray>
#include <QMap>
#include <QSize>
#include <QString>

#include <optional>

namespace tolvane {

// The small choices the window remembers from one run to the next (a dialog's check box, the size
// of the file dialogs, ...), as "key=value" lines in one text file of the user's configuration
// folder. The file is read afresh for every question and written whole, through a temporary file,
// for every change, keeping the keys it does not know: another copy of the program running at the
// same time loses nothing but the value both changed.
//
// Reading is defensive: a file that is not a regular file or is longer than MaxFileBytes, a line
// without '=', a key of other characters than letters, digits, '.', '-' and '_', and a value that
// does not have its key's form all count as absent, and the question gets its default.
class OptionsStore {
public:
    static constexpr qint64 MaxFileBytes = 4096;
    // The file's name in the configuration folder.
    static constexpr const char* FileName = "options";

    // `filePath` empty: nothing is read or written and every question gets its default.
    explicit OptionsStore(QString filePath = {});
    // The store in `configDir`, or none when `configDir` is empty.
    static OptionsStore InFolder(const QString& configDir);

    const QString& FilePath() const { return filePath_; }

    std::optional<QString> Value(const QString& key) const;
    // "1" or "0".
    bool Flag(const QString& key, bool fallback) const;
    // "WIDTHxHEIGHT", each 1 to 100000.
    QSize Size(const QString& key, QSize fallback) const;

    // Each replaces the key's value; false when the key or the value cannot be stored (a value
    // holds a line break) or the file cannot be written.
    bool SetValue(const QString& key, const QString& value);
    bool SetFlag(const QString& key, bool value);
    bool SetSize(const QString& key, QSize size);

    // The entries of a file's text: the last value of each well-formed key.
    static QMap<QString, QString> Parse(const QByteArray& text);

private:
    QMap<QString, QString> Read() const;

    QString filePath_;
};

} // namespace tolvane
