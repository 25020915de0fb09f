/*
 * Tests OptionsStore on real files in a temporary folder. The fixture points the store at a
 * "config" folder that does not exist yet. WriteFile puts raw text in place, and FileText reads
 * back exactly what a change wrote. The tests cover values surviving into a new store, unknown
 * keys kept, malformed lines and values falling back to defaults, the size and file-type limits on
 * reading, and changes refused before any file is written.
 */
#include "platform/options_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tolvane {
namespace {

// `temp` is declared before `store`, so it is constructed first and Folder() already has a path
// when `store` is set up.
class OptionsStoreTest : public testing::Test {
protected:
    // The fixture never creates this folder; SetValue's mkpath must make it.
    QString Folder() const { return temp.filePath(QStringLiteral("config")); }
    QString FilePath() const { return QDir(Folder()).filePath(QStringLiteral("options")); }

    // A failed ASSERT here leaves only this helper, not the calling test.
    void WriteFile(const QByteArray& text) const {
        ASSERT_TRUE(QDir().mkpath(Folder()));
        QFile file(FilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(text), text.size());
    }

    // A missing file reads as "(none)", so a failed comparison shows that no file was written.
    QByteArray FileText() const {
        QFile file(FilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    }

    QTemporaryDir temp;
    OptionsStore store = OptionsStore::InFolder(Folder());
};

TEST_F(OptionsStoreTest, RemembersValuesAcrossStoresInItsFolderWhichItMakes) {
    EXPECT_EQ(store.FilePath(), FilePath());
    // There is no file yet, so each call returns whatever default it is given.
    EXPECT_TRUE(store.Flag(QStringLiteral("Normalize"), true)) << "the default before any change";
    EXPECT_FALSE(store.Flag(QStringLiteral("Normalize"), false));
    EXPECT_EQ(store.Size(QStringLiteral("FileDialogSize"), QSize(1, 2)), QSize(1, 2));

    ASSERT_TRUE(store.SetFlag(QStringLiteral("Normalize"), false));
    ASSERT_TRUE(store.SetSize(QStringLiteral("FileDialogSize"), QSize(1000, 700)));
    ASSERT_TRUE(store.SetValue(QStringLiteral("Later.Option"), QStringLiteral("a = b")));

    const OptionsStore nextRun = OptionsStore::InFolder(Folder());
    EXPECT_FALSE(nextRun.Flag(QStringLiteral("Normalize"), true));
    EXPECT_EQ(nextRun.Size(QStringLiteral("FileDialogSize"), QSize()), QSize(1000, 700));
    EXPECT_EQ(nextRun.Value(QStringLiteral("Later.Option")), QStringLiteral("a = b"));
    // The file comes out sorted by key, and the value with spaces around '=' is stored as written.
    EXPECT_EQ(FileText(), "FileDialogSize=1000x700\nLater.Option=a = b\nNormalize=0\n");
}

TEST_F(OptionsStoreTest, AChangeKeepsTheKeysItDoesNotKnowAndDropsWhatIsMalformed) {
    // The CRLF line, the line without '=', the empty key and the key with a space: only the first
    // survives the rewrite, and Normalize's value is replaced.
    WriteFile("Newer.Option=kept\r\nno equals sign\n=no key\nbad key=1\nNormalize=1\n");
    ASSERT_TRUE(store.SetFlag(QStringLiteral("Normalize"), false));
    EXPECT_EQ(FileText(), "Newer.Option=kept\nNormalize=0\n");
}

TEST_F(OptionsStoreTest, MalformedValuesGetTheDefault) {
    struct Case {
        QByteArray text;
        bool flag;  // with the default true
        QSize size; // with the default 5 x 6
    };
    // The cases share one file, and WriteFile's WriteOnly open truncates it each time. In the
    // third case the later lines win: "F=yes" and "S=900" are both malformed, so both defaults
    // return.
    const Case cases[] = {
        {"F=0\nS=900x600\n", false, QSize(900, 600)},
        {"F=1\r\nS=1x100000\r\n", true, QSize(1, 100000)},
        {"F=0\nF=yes\nS=900x600\nS=900\n", true, QSize(5, 6)}, // the last value counts
        {"F=\nS=\n", true, QSize(5, 6)},
        {"F= 0\nS=0x600\n", true, QSize(5, 6)},
        {"F=00\nS=900x100001\n", true, QSize(5, 6)},
        {"F=-1\nS=-900x600\n", true, QSize(5, 6)},
        {"F=false\nS=900x600x2\n", true, QSize(5, 6)},
        {"F=0 \nS=9e2x600\n", true, QSize(5, 6)},
        {"\xff\xfe=0\nS=900,600\n", true, QSize(5, 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        WriteFile(c.text);
        EXPECT_EQ(store.Flag(QStringLiteral("F"), true), c.flag);
        EXPECT_EQ(store.Size(QStringLiteral("S"), QSize(5, 6)), c.size);
    }
}

TEST_F(OptionsStoreTest, OnlyAShortRegularFileIsRead) {
    // The largest file read, and one byte more.
    QByteArray text = "F=0\n#";
    // 5 bytes of "F=0\n#", plus 4090 'x', plus '\n' make 4096 bytes. The long line has no '=' and
    // is skipped, so only F is read.
    text += QByteArray(OptionsStore::MaxFileBytes - text.size() - 1, 'x') + '\n';
    ASSERT_EQ(text.size(), OptionsStore::MaxFileBytes);
    WriteFile(text);
    EXPECT_FALSE(store.Flag(QStringLiteral("F"), true));
    // At 4097 bytes the whole file is ignored, including its first line.
    WriteFile(text + '\n');
    EXPECT_TRUE(store.Flag(QStringLiteral("F"), true)) << "a file too long is not read";

    // A pipe would never end; a folder has no text.
    ASSERT_TRUE(QFile::remove(FilePath()));
    // A FIFO is not a regular file, so Read returns before open, which would wait for a writer.
    ASSERT_EQ(::mkfifo(FilePath().toLocal8Bit().constData(), 0600), 0);
    EXPECT_TRUE(store.Flag(QStringLiteral("F"), true));
    ASSERT_TRUE(QFile::remove(FilePath()));
    // A folder now stands where the file should be; mkpath creates it as "options".
    ASSERT_TRUE(QDir().mkpath(FilePath()));
    EXPECT_TRUE(store.Flag(QStringLiteral("F"), true));
    EXPECT_FALSE(store.SetFlag(QStringLiteral("F"), false)) << "a folder is not replaced";
}

TEST_F(OptionsStoreTest, RefusesWhatALineCannotHoldAndAStoreWithoutAFileRemembersNothing) {
    EXPECT_FALSE(store.SetValue(QStringLiteral("A"), QStringLiteral("two\nlines")));
    EXPECT_FALSE(store.SetValue(QStringLiteral("A"), QStringLiteral("carriage\rreturn")));
    EXPECT_FALSE(store.SetValue(QStringLiteral("a key"), QStringLiteral("1")));
    EXPECT_FALSE(store.SetValue(QString(), QStringLiteral("1")));
    EXPECT_FALSE(store.SetSize(QStringLiteral("S"), QSize(0, 600)));
    EXPECT_FALSE(store.SetSize(QStringLiteral("S"), QSize()));
    // Every call above was refused before the folder was created, so no file exists.
    EXPECT_FALSE(QFile::exists(FilePath())) << "nothing was written";

    // With no path, writes fail and reads give defaults.
    OptionsStore none = OptionsStore::InFolder(QString());
    EXPECT_TRUE(none.FilePath().isEmpty());
    EXPECT_FALSE(none.SetFlag(QStringLiteral("F"), false));
    EXPECT_TRUE(none.Flag(QStringLiteral("F"), true));
}

} // namespace
} // namespace tolvane
