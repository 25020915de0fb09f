/*
 * Tests the key store in a fresh temporary folder per test. It covers values written through
 * SetKeyValue and read back by type; absent keys, roots and files; an oversized file; case-blind
 * names and the unnamed value; refused names; and a file written by hand in the documented form.
 */
#include "platform/key_store.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace tolvane {
namespace {

const QString Key = QStringLiteral("SOFTWARE\\Tolvane\\Test Values");

class KeyStoreTest : public testing::Test {
protected:
    QString StorePath() const { return temp.filePath(QStringLiteral("registry.ini")); }

    QTemporaryDir temp;
    // Built after temp, since members are initialized in declaration order, so its path lies
    // inside the temporary folder.
    KeyStore store{StorePath()};
};

struct StoredCase {
    const char* title;
    std::uint32_t type;
    QByteArray bytes;
    std::optional<QString> expected; // nullopt: not read
};

TEST_F(KeyStoreTest, ReadsEachTypeAsText) {
    // 1023 letters and the zero make exactly MaxKeyValueBytes, the largest value still read.
    const QByteArray longest = QByteArray(MaxKeyValueBytes - 1, 'a') + '\0';
    // Each case overwrites the same value. A text's last zero is dropped once, a number is read
    // little-endian, and other types read as an empty text but still succeed unless too long.
    const StoredCase cases[] = {
        {"text with its zero", REG_SZ, QByteArray("C:\\Tools\\info.exe", 17) + '\0',
         QStringLiteral("C:\\Tools\\info.exe")},
        {"text without a zero", REG_SZ, "hardinfo", QStringLiteral("hardinfo")},
        {"empty text", REG_SZ, QByteArray(), QString()},
        {"only the zero", REG_SZ, QByteArray(1, '\0'), QString()},
        {"only the last zero is dropped", REG_SZ, QByteArray("ab\0\0", 4),
         QString::fromLatin1("ab\0", 3)},
        {"eight-bit text", REG_SZ, QStringLiteral("Grüße").toLocal8Bit() + '\0',
         QStringLiteral("Grüße")},
        {"1024 bytes", REG_SZ, longest, QString(MaxKeyValueBytes - 1, QLatin1Char('a'))},
        {"1025 bytes", REG_SZ, QByteArray(MaxKeyValueBytes + 1, 'a'), std::nullopt},
        {"number", REG_DWORD, QByteArray::fromHex("78563412"), QStringLiteral("305419896")},
        {"number ending in a zero byte", REG_DWORD, QByteArray::fromHex("05000000"),
         QStringLiteral("5")},
        {"negative number", REG_DWORD, QByteArray::fromHex("feffffff"), QStringLiteral("-2")},
        {"smallest number", REG_DWORD, QByteArray::fromHex("00000080"),
         QStringLiteral("-2147483648")},
        {"largest number", REG_DWORD, QByteArray::fromHex("ffffff7f"),
         QStringLiteral("2147483647")},
        {"binary", 3, QByteArray::fromHex("0102"), QString()},
        {"expandable text", 2, QByteArray("%HOME%\0", 7), QString()},
        {"over-long binary", 3, QByteArray(MaxKeyValueBytes + 1, 'b'), std::nullopt},
    };
    for (const StoredCase& c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(store.SetKeyValue(HKEY_LOCAL_MACHINE, Key, "Value", c.type, c.bytes));
        // Prefilled, so a failed read is seen to clear it and a successful one to replace it.
        QString out = QStringLiteral("left over");
        const bool read = store.GetKeyValue(HKEY_LOCAL_MACHINE, Key, "Value", out);
        EXPECT_EQ(read, c.expected.has_value());
        EXPECT_EQ(out, c.expected.value_or(QString()));
    }
}

TEST_F(KeyStoreTest, AbsentKeysAndValuesAreNotRead) {
    ASSERT_TRUE(store.SetKeyValue(HKEY_LOCAL_MACHINE, Key, "Present", REG_SZ, "x"));
    struct Case {
        const char* title;
        std::uint32_t root;
        QString key;
        QString value;
    };
    // Only the exact root, key and value name written are found; a key one level up or down,
    // another root's section or an unknown root all read as absent.
    const Case cases[] = {
        {"other value", HKEY_LOCAL_MACHINE, Key, "Absent"},
        {"other key", HKEY_LOCAL_MACHINE, "SOFTWARE\\Tolvane", "Present"},
        {"deeper key", HKEY_LOCAL_MACHINE, Key + "\\Present", "Present"},
        {"other root", HKEY_CURRENT_USER, Key, "Present"},
        {"unknown root", 0x12345678u, Key, "Present"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        QString out = QStringLiteral("left over");
        EXPECT_FALSE(store.GetKeyValue(c.root, c.key, c.value, out));
        EXPECT_EQ(out, QString());
    }
}

TEST_F(KeyStoreTest, AMissingFileHoldsNoValues) {
    const KeyStore missing(temp.filePath(QStringLiteral("none/registry.ini")));
    QString out;
    EXPECT_FALSE(missing.GetKeyValue(HKEY_LOCAL_MACHINE, Key, "Value", out));
    // Reading must not create the file.
    EXPECT_FALSE(QFile::exists(missing.FilePath()));
}

// A key store of more than 1 MiB is not read: it holds no values, as a missing one.
TEST_F(KeyStoreTest, AnOversizedStoreHoldsNoValues) {
    ASSERT_TRUE(store.SetKeyValue(HKEY_LOCAL_MACHINE, Key, "Path", REG_SZ, "one"));
    QString out;
    ASSERT_TRUE(store.GetKeyValue(HKEY_LOCAL_MACHINE, Key, "Path", out));
    QFile file(store.FilePath());
    ASSERT_TRUE(file.open(QIODevice::Append));
    // One mebibyte of newlines on top of the stored entry puts the file past the size limit, so
    // the value just read is now absent.
    file.write(QByteArray(1 << 20, '\n'));
    file.close();
    EXPECT_FALSE(store.GetKeyValue(HKEY_LOCAL_MACHINE, Key, "Path", out));
}

TEST_F(KeyStoreTest, NamesMatchInAnyCaseAndTheUnnamedValueIsKept) {
    ASSERT_TRUE(store.SetKeyValue(HKEY_LOCAL_MACHINE, Key, "Path", REG_SZ, "one"));
    // Same key and name in another case: the earlier entry is removed, so only "two" remains.
    ASSERT_TRUE(store.SetKeyValue(HKEY_LOCAL_MACHINE, Key.toUpper(), "PATH", REG_SZ, "two"));
    // An empty value name is stored as "@", apart from the named values.
    ASSERT_TRUE(store.SetKeyValue(HKEY_LOCAL_MACHINE, Key, QString(), REG_SZ, "default"));
    QString out;
    EXPECT_TRUE(store.GetKeyValue(HKEY_LOCAL_MACHINE, Key.toLower(), "path", out));
    EXPECT_EQ(out, "two");
    // Leading and trailing separators are dropped from the key path.
    EXPECT_TRUE(store.GetKeyValue(HKEY_LOCAL_MACHINE, "\\" + Key + "\\", "Path", out));
    EXPECT_EQ(out, "two");
    EXPECT_TRUE(store.GetKeyValue(HKEY_LOCAL_MACHINE, Key, QString(), out));
    EXPECT_EQ(out, "default");
}

TEST_F(KeyStoreTest, RefusesValueNamesWithSeparatorsAndUnknownRoots) {
    EXPECT_FALSE(store.SetKeyValue(HKEY_LOCAL_MACHINE, Key, "a\\b", REG_SZ, "x"));
    EXPECT_FALSE(store.SetKeyValue(HKEY_LOCAL_MACHINE, Key, "a/b", REG_SZ, "x"));
    EXPECT_FALSE(store.SetKeyValue(0, Key, "Value", REG_SZ, "x"));
}

TEST_F(KeyStoreTest, ReadsTheDocumentedFileForm) {
    QFile file(StorePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The %20 in the entry name reads back as a space, so the key is asked for with "Shared
    // Tools".
    file.write("[HKEY_LOCAL_MACHINE]\n"
               "SOFTWARE\\Microsoft\\Shared%20Tools\\MSINFO\\PATH=1:2f 75 73 72 00\n"
               "SOFTWARE\\Tolvane\\Number=4:ffffffff\n"
               "SOFTWARE\\Tolvane\\OddDigits=1:2f7\n"
               "SOFTWARE\\Tolvane\\NotHex=1:2g\n"
               "SOFTWARE\\Tolvane\\NoType=2f75\n"
               "SOFTWARE\\Tolvane\\BadType=x:2f75\n"
               "SOFTWARE\\Tolvane\\List=1:2f, 75\n");
    file.close();

    QString out;
    EXPECT_TRUE(store.GetKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO",
                                  "PATH", out));
    EXPECT_EQ(out, "/usr");
    EXPECT_TRUE(store.GetKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tolvane", "Number", out));
    // ffffffff read as a signed 32-bit number is -1.
    EXPECT_EQ(out, "-1");
    // An odd digit count, a non-hex digit, no colon, a type that is not a number, and a
    // comma-separated list each make the entry unreadable.
    for (const char* malformed : {"OddDigits", "NotHex", "NoType", "BadType", "List"}) {
        SCOPED_TRACE(malformed);
        EXPECT_FALSE(store.GetKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tolvane", malformed, out));
        EXPECT_EQ(out, QString());
    }
}

} // namespace
} // namespace tolvane
