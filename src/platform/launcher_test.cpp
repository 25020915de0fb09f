/*
 * Tests the launcher on folders laid out in a temporary directory: "program" stands for the
 * program's own folder, and "bin1" then "bin2" for the search path. Launches are observed through
 * recording scripts, and lookups are checked against the path the fixture expects. The table test
 * gives each case fresh folders, so files from one case cannot affect the next.
 */
#include "platform/launcher.h"

#include "test_support/recording_script.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

class LauncherTest : public testing::Test {
protected:
    LauncherTest() { UseFolders(temp.path()); }

    // Lays out empty "program", "bin1" and "bin2" folders in `base`, which In() then refers to.
    void UseFolders(const QString& base) {
        base_ = base;
        for (const char* folder : {"program", "bin1", "bin2"}) {
            QDir(base_).mkpath(QString::fromLatin1(folder));
        }
    }

    QString In(const QString& folder) const { return QDir(base_).filePath(folder); }
    QString In(const QString& folder, const QString& name) const {
        return QDir(In(folder)).filePath(name);
    }
    // bin1 comes before bin2, joined by the platform's list separator as in PATH.
    QString Path() const { return In("bin1") + QDir::listSeparator() + In("bin2"); }
    Launcher MakeLauncher() const { return Launcher(In("program"), Path()); }

    RecordingScript Script(const QString& folder, const QString& name) const {
        // The script's log lies next to its folder, named after the folder with ".log".
        return RecordingScript(In(folder, name), In(folder + QStringLiteral(".log")));
    }

    QTemporaryDir temp;
    QString base_;
};

TEST_F(LauncherTest, StartsACompanionOnThePathOncePerLaunchWithNoArguments) {
    const RecordingScript script = Script("bin2", "Tolvane Pulse");

    // Only bin2 holds the companion, under the name without ".exe", and each call makes a new
    // launcher.
    EXPECT_TRUE(MakeLauncher().Launch("Tolvane Pulse.exe"));
    EXPECT_TRUE(MakeLauncher().Launch("Tolvane Pulse.exe"));

    EXPECT_EQ(script.WaitForRuns(2), QStringList({"0", "0"}));
}

TEST_F(LauncherTest, StartsACompanionInTheProgramFolder) {
    const RecordingScript script = Script("program", "Tolvane Quill.exe");

    // Here the name is found as given, in the program folder, before any path folder.
    EXPECT_TRUE(MakeLauncher().Launch("Tolvane Quill.exe"));

    EXPECT_EQ(script.WaitForRuns(1), QStringList({"0"}));
}

// "bin1" and "." name folders relative to the current one: they are not searched.
TEST_F(LauncherTest, RelativePathEntriesAreNotSearched) {
    const RecordingScript inBin = Script("bin1", "Tolvane Pulse");
    // An empty folder name puts this script in the base folder itself, which "." names once the
    // current folder is base_.
    const RecordingScript here = Script("", "Tolvane Quill");
    const QString previous = QDir::currentPath();
    // With the current folder set to base_, both relative entries would reach a script if they
    // were searched.
    ASSERT_TRUE(QDir::setCurrent(base_));
    const Launcher launcher(QString(),
                            QStringLiteral("bin1") + QDir::listSeparator() + QStringLiteral("."));
    EXPECT_EQ(launcher.Find("Tolvane Pulse.exe"), QString());
    EXPECT_EQ(launcher.Find("Tolvane Quill.exe"), QString());
    QDir::setCurrent(previous);
}

TEST_F(LauncherTest, AMissingCompanionStartsNothing) {
    EXPECT_EQ(MakeLauncher().Find("Tolvane Nadir.exe"), QString());
    EXPECT_FALSE(MakeLauncher().Launch("Tolvane Nadir.exe"));
}

TEST_F(LauncherTest, FindsTheFirstExecutableInSearchOrder) {
    struct Placed {
        const char* folder;
        const char* name;
        bool executable;
    };
    struct Case {
        const char* title;
        std::vector<Placed> files;
        const char* asked;
        const char* expectedFolder; // nullptr: not found
        const char* expectedName;
    };
    const Case cases[] = {
        {"as given",
         {{"bin1", "Tolvane Gyre.exe", true}},
         "Tolvane Gyre.exe",
         "bin1",
         "Tolvane Gyre.exe"},
        {"without .exe",
         {{"bin1", "Tolvane Gyre", true}},
         "Tolvane Gyre.exe",
         "bin1",
         "Tolvane Gyre"},
        {"ending in any case",
         {{"bin1", "Tolvane Gyre", true}},
         "Tolvane Gyre.EXE",
         "bin1",
         "Tolvane Gyre"},
        {"program folder before the path",
         {{"program", "Tolvane Gyre", true}, {"bin1", "Tolvane Gyre.exe", true}},
         "Tolvane Gyre.exe",
         "program",
         "Tolvane Gyre"},
        {"earlier path folder first",
         {{"bin1", "Tolvane Gyre", true}, {"bin2", "Tolvane Gyre.exe", true}},
         "Tolvane Gyre.exe",
         "bin1",
         "Tolvane Gyre"},
        {"as given before without .exe in one folder",
         {{"bin1", "Tolvane Gyre", true}, {"bin1", "Tolvane Gyre.exe", true}},
         "Tolvane Gyre.exe",
         "bin1",
         "Tolvane Gyre.exe"},
        {"not executable is passed over",
         {{"program", "Tolvane Gyre.exe", false}, {"bin2", "Tolvane Gyre", true}},
         "Tolvane Gyre.exe",
         "bin2",
         "Tolvane Gyre"},
        {"not executable anywhere",
         {{"bin1", "Tolvane Gyre.exe", false}},
         "Tolvane Gyre.exe",
         nullptr,
         nullptr},
        {"other name", {{"bin1", "Tolvane Halo", true}}, "Tolvane Gyre.exe", nullptr, nullptr},
        {"only the suffix", {{"bin1", ".exe", true}}, ".exe", "bin1", ".exe"},
        {"a folder part is not looked up",
         {{"bin1", "Tolvane Gyre", true}},
         "bin1/Tolvane Gyre",
         nullptr,
         nullptr},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Each case gets its own base folder, case1, case2 and so on, with empty program, bin1 and
        // bin2 folders.
        UseFolders(QDir(temp.path()).filePath(QStringLiteral("case%1").arg(++index)));
        for (const Placed& file : c.files) {
            QFile f(In(file.folder, file.name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\n");
            f.close();
            // Owner read and write, plus execute only for files marked executable; a file without
            // execute is passed over by Find.
            f.setPermissions(file.executable
                                 ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                 : QFile::ReadOwner | QFile::WriteOwner);
        }
        const QString expected =
            c.expectedFolder == nullptr ? QString() : In(c.expectedFolder, c.expectedName);
        // A name that is only ".exe" has no shorter form and is found as given, while a name
        // holding '/' is refused before any folder is searched.
        EXPECT_EQ(MakeLauncher().Find(c.asked), expected);
    }
}

TEST_F(LauncherTest, AFolderOfTheNameIsNoProgram) {
    // A directory named as the companion without ".exe" is not a regular file, so nothing is
    // found.
    QDir(In("bin1")).mkpath("Tolvane Gyre");
    EXPECT_EQ(MakeLauncher().Find("Tolvane Gyre.exe"), QString());
}

TEST_F(LauncherTest, EmptyPathEntriesAndAnEmptyProgramFolderAreNotSearched) {
    // The leading separator makes an empty first entry, which is skipped, and the program folder
    // is empty.
    const Launcher launcher(QString(), QString(QDir::listSeparator()) + In("bin1"));
    // Placed after the launcher was made: the launcher keeps only folder names and checks files
    // when Find is called.
    Script("bin1", "Tolvane Halo");
    EXPECT_EQ(launcher.Find("Tolvane Halo.exe"), In("bin1", "Tolvane Halo"));
    // With no folders at all, even a common program name is not found.
    EXPECT_EQ(Launcher(QString(), QString()).Find("sh"), QString());
}

} // namespace
} // namespace tolvane
