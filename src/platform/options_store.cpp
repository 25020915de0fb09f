/*
 * Keeps named options as "key=value" lines in one file. Read checks that the path is a regular
 * file within MaxFileBytes, and Parse then turns the text into a sorted map. Value, Flag and Size
 * read the file again on every call. Flag and Size give the caller's fallback for any value that
 * is not in their form. SetValue reads the file again, replaces one entry and writes every entry
 * back through a QSaveFile. SetFlag and SetSize only format their value and pass it to SetValue.
 */
#include "platform/options_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <utility>

namespace tolvane {

namespace {

// The bounds are inclusive at both ends: 1 and 100000 are accepted, 0 and 100001 are not.
constexpr int MaxSide = 100000;

// Only ASCII letters, digits, '.', '-' and '_' pass, so a key never holds '=', a space or a line
// break. A written key therefore always reads back as the same key.
bool IsKey(const QString& key) {
    if (key.isEmpty()) {
        return false;
    }
    for (const QChar c : key) {
        const bool allowed = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                             (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'_';
        if (!allowed) {
            return false;
        }
    }
    return true;
}

bool IsSide(int pixels) {
    return pixels >= 1 && pixels <= MaxSide;
}

// toInt refuses text that is not a whole number, such as "9e2". A number outside 1..MaxSide, such
// as "0" or "-900", also gives none.
std::optional<int> Side(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && IsSide(value) ? std::optional<int>(value) : std::nullopt;
}

} // namespace

OptionsStore::OptionsStore(QString filePath) : filePath_(std::move(filePath)) {}

// An empty folder gives an empty path, so the store reads nothing and refuses every change.
OptionsStore OptionsStore::InFolder(const QString& configDir) {
    return OptionsStore(configDir.isEmpty() ? QString()
                                            : QDir(configDir).filePath(QLatin1String(FileName)));
}

// Splitting on '\n' leaves an empty last piece after a final newline; it has no '=' and is
// skipped. The line is split at its first '=', so "Later.Option=a = b" gives the value "a = b",
// spaces kept. A line that starts with '=' fails `equals > 0`. insert replaces an earlier entry,
// so the last line with a key wins.
QMap<QString, QString> OptionsStore::Parse(const QByteArray& text) {
    QMap<QString, QString> entries;
    for (const QByteArray& line : text.split('\n')) {
        // Dropping a trailing '\r' lets a file with CRLF line ends parse the same as one with
        // '\n'.
        const QString entry = QString::fromUtf8(line.endsWith('\r') ? line.chopped(1) : line);
        const qsizetype equals = entry.indexOf(u'=');
        if (equals > 0 && IsKey(entry.left(equals))) {
            entries.insert(entry.left(equals), entry.mid(equals + 1));
        }
    }
    return entries;
}

// Only a regular file is opened (a pipe of that name would never end), and only a short one read.
QMap<QString, QString> OptionsStore::Read() const {
    const QFileInfo info(filePath_);
    if (filePath_.isEmpty() || !info.isFile() || info.size() > MaxFileBytes) {
        return {};
    }
    QFile file(filePath_);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // At most one byte past the limit is read. If the file grew after the size check, that extra
    // byte shows it, and the whole file counts as absent: 4096 bytes are parsed, 4097 give
    // nothing.
    const QByteArray text = file.read(MaxFileBytes + 1);
    return text.size() > MaxFileBytes ? QMap<QString, QString>() : Parse(text);
}

std::optional<QString> OptionsStore::Value(const QString& key) const {
    const QMap<QString, QString> entries = Read();
    const auto found = entries.constFind(key);
    if (found == entries.constEnd()) {
        return std::nullopt;
    }
    return *found;
}

// Only exactly "1" or "0" count. "00", " 0", "false" and an absent key all give the fallback.
bool OptionsStore::Flag(const QString& key, bool fallback) const {
    const std::optional<QString> value = Value(key);
    if (value == QStringLiteral("1")) {
        return true;
    }
    if (value == QStringLiteral("0")) {
        return false;
    }
    return fallback;
}

QSize OptionsStore::Size(const QString& key, QSize fallback) const {
    // An absent key becomes "", and splitting "" gives one piece, so the fallback is used.
    // "900x600x2" gives three pieces and also falls back.
    const QStringList sides = Value(key).value_or(QString()).split(u'x');
    if (sides.size() != 2) {
        return fallback;
    }
    const std::optional<int> width = Side(sides[0]);
    const std::optional<int> height = Side(sides[1]);
    return width && height ? QSize(*width, *height) : fallback;
}

bool OptionsStore::SetValue(const QString& key, const QString& value) {
    // A line break in the value would split its line on the next read, so it is refused before the
    // file is touched.
    if (filePath_.isEmpty() || !IsKey(key) || value.contains(u'\n') || value.contains(u'\r')) {
        return false;
    }
    // The file is read again so that keys written by another copy, or not known here, survive.
    // Lines Parse skipped are dropped from the new file.
    QMap<QString, QString> entries = Read();
    entries.insert(key, value);
    QByteArray text;
    // QMap iterates in key order, so the file is written sorted: "FileDialogSize", then
    // "Later.Option", then "Normalize".
    for (auto entry = entries.constBegin(); entry != entries.constEnd(); ++entry) {
        text += entry.key().toUtf8() + '=' + entry.value().toUtf8() + '\n';
    }
    if (!QDir().mkpath(QFileInfo(filePath_).absolutePath())) {
        return false;
    }
    // QSaveFile writes a temporary file and replaces the target only on commit. If a folder stands
    // at the path, the write fails and false is returned.
    QSaveFile file(filePath_);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
}

bool OptionsStore::SetFlag(const QString& key, bool value) {
    return SetValue(key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// QSize() has negative sides and so is refused here, before SetValue.
bool OptionsStore::SetSize(const QString& key, QSize size) {
    if (!IsSide(size.width()) || !IsSide(size.height())) {
        return false;
    }
    return SetValue(key, QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
}

} // namespace tolvane
