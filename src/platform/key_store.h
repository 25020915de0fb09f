#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace tolvane {

// Roots of the key tree, by the handle values the key paths are written against.
constexpr std::uint32_t HKEY_CLASSES_ROOT = 0x80000000u;
constexpr std::uint32_t HKEY_CURRENT_USER = 0x80000001u;
constexpr std::uint32_t HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr std::uint32_t HKEY_USERS = 0x80000003u;
constexpr std::uint32_t HKEY_CURRENT_CONFIG = 0x80000005u;

// Value types.
constexpr std::uint32_t REG_SZ = 1;    // text, normally stored with a terminating zero byte
constexpr std::uint32_t REG_DWORD = 4; // a 32-bit number, little-endian

// The longest value GetKeyValue reads, in bytes.
constexpr int MaxKeyValueBytes = 1024;

// A small tree of typed values kept in an INI file, addressed as the system's key tree is: a
// root, a key path whose parts are separated by '\', and a value name.
//
// File form: one section per root, named as the constant above ("HKEY_LOCAL_MACHINE"); in it one
// entry per value, "<key path>\<value name>=<type>:<bytes>", the type a decimal number and the
// bytes as pairs of hexadecimal digits, optionally separated by spaces. The unnamed (default)
// value of a key is written as the name "@". Key paths and value names match without regard to
// case. For example, a string value "/usr/bin/hardinfo" with its terminating zero:
//
//   [HKEY_LOCAL_MACHINE]
//   SOFTWARE\Microsoft\Shared%20Tools\MSINFO\PATH=1:2f 75 73 72 2f 62 69 6e 2f 68 61 72 64 69 6e 66
//   6f 00
//
// (The INI writer escapes spaces in names as %20.) An entry that does not have this form reads as
// absent.
class KeyStore {
public:
    explicit KeyStore(QString filePath);

    // The store of this user: "tolvane-corlune/registry.ini" in the user's configuration folder
    // (~/.config on Linux).
    static QString DefaultPath();

    const QString& FilePath() const { return filePath_; }

    // Reads one value. True when it was read: a text value with its terminating zero byte dropped,
    // a number value as signed decimal digits, any other type as "". False, with `out` set to "",
    // when the root is unknown, the key or value is absent or malformed, or the value is longer
    // than MaxKeyValueBytes.
    bool GetKeyValue(std::uint32_t root, const QString& keyPath, const QString& valueName,
                     QString& out) const;

    // Stores `data` of `type` as the value, replacing any value of that name (any case). False
    // when the root is unknown, the value name holds '\' or '/', or the file cannot be written.
    bool SetKeyValue(std::uint32_t root, const QString& keyPath, const QString& valueName,
                     std::uint32_t type, const QByteArray& data) const;

private:
    QString filePath_;
};

} // namespace tolvane
