// libFuzzer target for the reader of the window's remembered options: whatever the bytes, reading
// them must not crash, every entry kept must have a key of the allowed characters, and the entries
// written back one a line must read back as the same entries.
#include "platform/options_store.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

bool AllowedKey(const QString& key) {
    for (const QChar c : key) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'.' && c != u'-' && c != u'_') {
            return false;
        }
    }
    return !key.isEmpty();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QMap<QString, QString> entries = tolvane::OptionsStore::Parse(bytes);
    QByteArray written;
    for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry) {
        Require(AllowedKey(entry.key()), "a key outside the allowed characters");
        if (entry.value().contains(u'\n') || entry.value().contains(u'\r')) {
            return 0; // a value that cannot stand on a line of its own is not written back
        }
        written += (entry.key() + u'=' + entry.value()).toUtf8() + '\n';
    }
    Require(tolvane::OptionsStore::Parse(written) == entries, "the entries do not read back");
    return 0;
}
