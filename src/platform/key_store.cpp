/*
 * Reads and writes typed values in an INI file through QSettings. The root picks the section, the
 * key path and value name become one '/'-joined entry name, and the entry's text is "<type>:<hex
 * bytes>". A read goes from RootName and EntryName to Lookup, which hands the entry's text to
 * Parse, and then Decode turns the bytes into text by type. Writing builds the same section and
 * entry name, so each written value reads back by the same path.
 */
#include "platform/key_store.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <cctype>

#include <optional>
#include <utility>

namespace tolvane {

namespace {

struct StoredValue {
    std::uint32_t type;
    QByteArray bytes;
};

QString RootName(std::uint32_t root) {
    switch (root) {
    case HKEY_CLASSES_ROOT:
        return QStringLiteral("HKEY_CLASSES_ROOT");
    case HKEY_CURRENT_USER:
        return QStringLiteral("HKEY_CURRENT_USER");
    case HKEY_LOCAL_MACHINE:
        return QStringLiteral("HKEY_LOCAL_MACHINE");
    case HKEY_USERS:
        return QStringLiteral("HKEY_USERS");
    case HKEY_CURRENT_CONFIG:
        return QStringLiteral("HKEY_CURRENT_CONFIG");
    default:
        // An unknown root gives an empty section name, which both GetKeyValue and SetKeyValue take
        // as refusal.
        return {};
    }
}

// The entry name inside the root's section, with '/' as the settings' own separator, which the
// INI file shows as '\'. Empty parts from doubled or outer separators are dropped.
QString EntryName(const QString& keyPath, const QString& valueName) {
    QStringList parts = QString(keyPath)
                            .replace(QLatin1Char('\\'), QLatin1Char('/'))
                            .split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // For example, key path "\SOFTWARE\Tolvane\" with an empty value name gives
    // "SOFTWARE/Tolvane/@".
    parts << (valueName.isEmpty() ? QStringLiteral("@") : valueName);
    return parts.join(QLatin1Char('/'));
}

std::optional<StoredValue> Parse(const QString& text) {
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    // No colon, or a colon at the start with no type before it, makes the entry malformed.
    if (colon <= 0) {
        return std::nullopt;
    }
    bool ok = false;
    const uint type = text.left(colon).trimmed().toUInt(&ok, 10);
    if (!ok) {
        return std::nullopt;
    }
    // For "1:2f 75 00" the type is 1 and, once spaces and tabs are removed, "2f7500" decodes to
    // three bytes; any other character, such as a comma, or an odd count of digits rejects the
    // entry.
    QByteArray hex = text.mid(colon + 1).toLatin1();
    hex.replace(' ', QByteArray()).replace('\t', QByteArray());
    if (hex.size() % 2 != 0) {
        return std::nullopt;
    }
    for (const char c : hex) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return std::nullopt;
        }
    }
    return StoredValue{type, QByteArray::fromHex(hex)};
}

std::optional<StoredValue> Lookup(const QString& file, const QString& section,
                                  const QString& entry) {
    // A key store holds a few short values: a file of more than 1 MiB, or one that is not a
    // regular file (a FIFO would never end), is not read and holds no values.
    constexpr qint64 MaxStoreBytes = 1 << 20;
    const QFileInfo info(file);
    if (!info.isFile() || info.size() > MaxStoreBytes) {
        return std::nullopt;
    }
    QSettings settings(file, QSettings::IniFormat);
    settings.beginGroup(section);
    QVariant value = settings.value(entry);
    // The exact name is tried first; otherwise the first key in the section that matches without
    // regard to case is used.
    if (!value.isValid()) {
        for (const QString& key : settings.allKeys()) {
            if (key.compare(entry, Qt::CaseInsensitive) == 0) {
                value = settings.value(key);
                break;
            }
        }
    }
    // The INI reader returns a value holding a comma as a string list, so only a plain string
    // reaches Parse.
    if (!value.isValid() || value.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return Parse(value.toString());
}

QString Decode(const StoredValue& value) {
    // The length counts a string's terminating zero; the text ends before it.
    qsizetype length = value.bytes.size();
    if (length > 0 && value.bytes.at(length - 1) == '\0') {
        --length;
    }
    switch (value.type) {
    case REG_SZ:
        return QString::fromLocal8Bit(value.bytes.left(length));
    case REG_DWORD: {
        // Missing high bytes of a short value read as zero.
        std::uint32_t number = 0;
        // Reads up to the first four bytes, little-endian, over the full size with any zero
        // included: 78 56 34 12 gives 0x12345678, and fe ff ff ff read as signed gives -2.
        for (int i = 0; i < 4 && i < value.bytes.size(); ++i) {
            number |= std::uint32_t{static_cast<unsigned char>(value.bytes.at(i))} << (8 * i);
        }
        return QString::number(static_cast<std::int32_t>(number));
    }
    default:
        return {};
    }
}

} // namespace

KeyStore::KeyStore(QString filePath) : filePath_(std::move(filePath)) {}

QString KeyStore::DefaultPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("tolvane-corlune/registry.ini"));
}

bool KeyStore::GetKeyValue(std::uint32_t root, const QString& keyPath, const QString& valueName,
                           QString& out) const {
    // Cleared first, so every false return leaves out empty.
    out.clear();
    const QString section = RootName(root);
    if (section.isEmpty()) {
        return false;
    }
    const std::optional<StoredValue> value =
        Lookup(filePath_, section, EntryName(keyPath, valueName));
    // The limit is on the decoded byte count, so 1024 bytes are read and 1025 are not, whatever
    // the type.
    if (!value || value->bytes.size() > MaxKeyValueBytes) {
        return false;
    }
    out = Decode(*value);
    return true;
}

bool KeyStore::SetKeyValue(std::uint32_t root, const QString& keyPath, const QString& valueName,
                           std::uint32_t type, const QByteArray& data) const {
    const QString section = RootName(root);
    // A separator in the value name would be split by EntryName into another key level.
    if (section.isEmpty() || valueName.contains(QLatin1Char('\\')) ||
        valueName.contains(QLatin1Char('/'))) {
        return false;
    }
    QSettings settings(filePath_, QSettings::IniFormat);
    settings.beginGroup(section);
    const QString entry = EntryName(keyPath, valueName);
    // Removing every case-insensitive match first leaves one entry per name, so writing "PATH"
    // after "Path" replaces it instead of adding a second entry that the case-blind read might
    // pick.
    for (const QString& key : settings.allKeys()) {
        if (key.compare(entry, Qt::CaseInsensitive) == 0) {
            settings.remove(key);
        }
    }
    // For type 1 and bytes 61 62 the entry text is "1:61 62".
    settings.setValue(entry,
                      QStringLiteral("%1:%2").arg(type).arg(QString::fromLatin1(data.toHex(' '))));
    settings.endGroup();
    // Writes to disk now, so the status shows whether the file could be written.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace tolvane
