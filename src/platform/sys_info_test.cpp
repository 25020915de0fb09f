#include "platform/sys_info.h"

#include "test_support/recording_script.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

class SysInfoTest : public testing::Test {
protected:
    SysInfoTest() {
        QDir(temp.path()).mkpath(QStringLiteral("bin"));
        QDir(temp.path()).mkpath(QStringLiteral("Shared Tools"));
    }

    QString In(const QString& name) const { return temp.filePath(name); }

    // Starts the information program with the search path holding only our "bin" folder.
    void Start() const {
        const SysInfo sysInfo(store, Launcher(QString(), In("bin")),
                              [this](const QString& text) { messages << text; });
        sysInfo.StartSysInfo();
    }

    void StoreCommand(const QString& command) const {
        ASSERT_TRUE(store.SetKeyValue(HKEY_LOCAL_MACHINE, SysInfoKeyPath, SysInfoValueName, REG_SZ,
                                      command.toLocal8Bit() + '\0'));
    }
    void StoreFolder(const QString& folder) const {
        ASSERT_TRUE(store.SetKeyValue(HKEY_LOCAL_MACHINE, SysInfoFolderKeyPath,
                                      SysInfoFolderValueName, REG_SZ, folder.toLocal8Bit() + '\0'));
    }

    QTemporaryDir temp;
    KeyStore store{In("registry.ini")};
    mutable QStringList messages;
};

const QStringList Unavailable = {QStringLiteral("System Information Is Unavailable At This Time")};

TEST_F(SysInfoTest, WithNothingStoredAndNoDesktopProgramShowsTheMessage) {
    Start();
    EXPECT_EQ(messages, Unavailable);
}

TEST_F(SysInfoTest, WithNothingStoredStartsADesktopProgramFromThePath) {
    const RecordingScript program(In("bin/kinfocenter"), In("program.log"));
    Start();
    EXPECT_EQ(program.WaitForRuns(1), QStringList({"0"}));
    EXPECT_EQ(messages, QStringList());
}

TEST_F(SysInfoTest, RunsTheStoredCommandWithItsArgumentsSplit) {
    const RecordingScript program(In("Shared Tools/info tool"), In("program.log"));
    StoreCommand(QStringLiteral("\"%1\" --summary \"two words\"").arg(program.Path()));
    Start();
    EXPECT_EQ(program.WaitForRuns(1), QStringList({"2"}));
    EXPECT_EQ(messages, QStringList());
}

TEST_F(SysInfoTest, AStoredCommandIsNotGivenToAShell) {
    const RecordingScript program(In("bin/info"), In("program.log"));
    StoreCommand(QStringLiteral("\"%1\" ; touch \"%2\"").arg(program.Path(), In("touched")));
    Start();
    EXPECT_EQ(program.WaitForRuns(1), QStringList({"3"}));
    EXPECT_FALSE(QFile::exists(In("touched")));
}

TEST_F(SysInfoTest, AStoredCommandThatCannotStartShowsTheMessage) {
    const RecordingScript desktop(In("bin/hardinfo"), In("desktop.log"));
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
    StoreFolder(In("Shared Tools") + QLatin1Char('/'));
    Start();
    EXPECT_EQ(program.WaitForRuns(1), QStringList({"0"}));
    EXPECT_EQ(messages, QStringList());
}

TEST_F(SysInfoTest, TheStoredCommandComesBeforeTheFolder) {
    const RecordingScript command(In("bin/info"), In("command.log"));
    const RecordingScript inFolder(In("Shared Tools/MSINFO32.EXE"), In("folder.log"));
    StoreCommand(command.Path());
    StoreFolder(In("Shared Tools"));
    Start();
    EXPECT_EQ(command.WaitForRuns(1), QStringList({"0"}));
    EXPECT_EQ(messages, QStringList());
}

} // namespace
} // namespace tolvane
