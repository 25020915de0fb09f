/*
 * Tests StartSysInfo against a KeyStore kept in a file inside a temporary folder. The Launcher
 * searches only that folder's "bin", and a callback records each message shown. Scripts are placed
 * where a test wants a program, and their logs tell whether, and with how many arguments, they
 * ran. The tests cover the order of the three sources, argument splitting without a shell,
 * refusing relative paths, and the message when the chosen source fails.
 */
#include "platform/sys_info.h"

#include "test_support/recording_script.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

class SysInfoTest : public testing::Test {
protected:
    // Both folders start empty; each test puts its own scripts in them.
    SysInfoTest() {
        QDir(temp.path()).mkpath(QStringLiteral("bin"));
        QDir(temp.path()).mkpath(QStringLiteral("Shared Tools"));
    }

    QString In(const QString& name) const { return temp.filePath(name); }

    // Starts the information program with the search path holding only our "bin" folder.
    void Start() const {
        // The first Launcher argument is left empty, so only "bin" is searched.
        const SysInfo sysInfo(store, Launcher(QString(), In("bin")),
                              [this](const QString& text) { messages << text; });
        sysInfo.StartSysInfo();
    }

    void StoreCommand(const QString& command) const {
        // The command is stored as REG_SZ bytes with a terminating '\0' appended.
        ASSERT_TRUE(store.SetKeyValue(HKEY_LOCAL_MACHINE, SysInfoKeyPath, SysInfoValueName, REG_SZ,
                                      command.toLocal8Bit() + '\0'));
    }
    void StoreFolder(const QString& folder) const {
        ASSERT_TRUE(store.SetKeyValue(HKEY_LOCAL_MACHINE, SysInfoFolderKeyPath,
                                      SysInfoFolderValueName, REG_SZ, folder.toLocal8Bit() + '\0'));
    }

    QTemporaryDir temp;
    KeyStore store{In("registry.ini")};
    // This is mutable so that the const Start can append through its lambda.
    mutable QStringList messages;
};

const QStringList Unavailable = {QStringLiteral("System Information Is Unavailable At This Time")};

TEST_F(SysInfoTest, WithNothingStoredAndNoDesktopProgramShowsTheMessage) {
    // Nothing is stored and "bin" is empty, so every desktop name fails and exactly one message
    // appears.
    Start();
    EXPECT_EQ(messages, Unavailable);
}

TEST_F(SysInfoTest, WithNothingStoredStartsADesktopProgramFromThePath) {
    // kinfocenter is third in the list; the two before it are absent. The "0" means it ran with no
    // arguments.
    const RecordingScript program(In("bin/kinfocenter"), In("program.log"));
    Start();
    EXPECT_EQ(program.WaitForRuns(1), QStringList({"0"}));
    EXPECT_EQ(messages, QStringList());
}

TEST_F(SysInfoTest, RunsTheStoredCommandWithItsArgumentsSplit) {
    const RecordingScript program(In("Shared Tools/info tool"), In("program.log"));
    // The quoted path holds a space. The command splits into the path, "--summary" and "two
    // words", which is the "2" expected.
    StoreCommand(QStringLiteral("\"%1\" --summary \"two words\"").arg(program.Path()));
    Start();
    EXPECT_EQ(program.WaitForRuns(1), QStringList({"2"}));
    EXPECT_EQ(messages, QStringList());
}

TEST_F(SysInfoTest, AStoredCommandIsNotGivenToAShell) {
    const RecordingScript program(In("bin/info"), In("program.log"));
    // ";", "touch" and the path arrive as three arguments, and no "touched" file appears.
    StoreCommand(QStringLiteral("\"%1\" ; touch \"%2\"").arg(program.Path(), In("touched")));
    Start();
    EXPECT_EQ(program.WaitForRuns(1), QStringList({"3"}));
    EXPECT_FALSE(QFile::exists(In("touched")));
}

// The current folder holds "relbin/info" and "info": neither a relative path nor a bare name
// outside the absolute PATH entries is run; a bare name on the PATH is.
TEST_F(SysInfoTest, AStoredCommandRunsOnlyFromAnAbsolutePathOrThePath) {
    const RecordingScript desktop(In("bin/hardinfo"), In("desktop.log"));
    QDir(temp.path()).mkpath(QStringLiteral("relbin"));
    const RecordingScript relative(In("relbin/info"), In("relative.log"));
    const RecordingScript here(In("info"), In("here.log"));
    const QString previous = QDir::currentPath();
    // Changing the current folder would let relative names resolve here if they were allowed.
    // hardinfo in "bin" shows that a failed stored command does not fall back to desktop programs.
    ASSERT_TRUE(QDir::setCurrent(temp.path()));
    for (const QString& command :
         {QStringLiteral("relbin/info"), QStringLiteral("./info"), QStringLiteral("info")}) {
        SCOPED_TRACE(command.toStdString());
        messages.clear();
        StoreCommand(command);
        Start();
        EXPECT_EQ(messages, Unavailable);
    }
    // "bin/info" is created only now, so the same bare name becomes findable.
    const RecordingScript onPath(In("bin/info"), In("path.log"));
    StoreCommand(QStringLiteral("info --all"));
    Start();
    EXPECT_EQ(onPath.WaitForRuns(1), QStringList({"1"}));
    QDir::setCurrent(previous);
    // WaitForRuns(0) being empty shows that neither script in the current folder ever ran.
    EXPECT_TRUE(relative.WaitForRuns(0).isEmpty());
    EXPECT_TRUE(here.WaitForRuns(0).isEmpty());
}

TEST_F(SysInfoTest, AStoredCommandThatCannotStartShowsTheMessage) {
    const RecordingScript desktop(In("bin/hardinfo"), In("desktop.log"));
    // Even an empty stored value counts as present, so hardinfo is not tried and the message
    // shows.
    for (const QString& command : {In("Shared Tools/missing"), QString(), QStringLiteral("  ")}) {
        SCOPED_TRACE(command.toStdString());
        messages.clear();
        StoreCommand(command);
        Start();
        EXPECT_EQ(messages, Unavailable);
    }
}

TEST_F(SysInfoTest, WithOnlyTheFolderStoredAndNoProgramInItShowsTheMessage) {
    const RecordingScript desktop(In("bin/hardinfo"), In("desktop.log"));
    StoreFolder(In("Shared Tools"));
    Start();
    EXPECT_EQ(messages, Unavailable);
}

TEST_F(SysInfoTest, WithOnlyTheFolderStoredStartsTheProgramInIt) {
    const RecordingScript program(In("Shared Tools/MSINFO32.EXE"), In("program.log"));
    // The trailing '/' checks that the doubled slash is cleaned away.
    StoreFolder(In("Shared Tools") + QLatin1Char('/'));
    Start();
    EXPECT_EQ(program.WaitForRuns(1), QStringList({"0"}));
    EXPECT_EQ(messages, QStringList());
}

TEST_F(SysInfoTest, TheStoredCommandComesBeforeTheFolder) {
    const RecordingScript command(In("bin/info"), In("command.log"));
    const RecordingScript inFolder(In("Shared Tools/MSINFO32.EXE"), In("folder.log"));
    // With both values stored, the stored command runs and the message stays empty.
    StoreCommand(command.Path());
    StoreFolder(In("Shared Tools"));
    Start();
    EXPECT_EQ(command.WaitForRuns(1), QStringList({"0"}));
    EXPECT_EQ(messages, QStringList());
}

} // namespace
} // namespace tolvane
