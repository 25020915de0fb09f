/*
 * Tests the alpha setting against real files, in a fresh temporary folder for each test. The tests
 * cover where the option is kept for installed and unpacked programs, the exact bytes written, and
 * precedence and fallback between places. They also cover how file contents parse into the option.
 */
#include "board/alpha_setting.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tolvane {
namespace {

namespace fs = std::filesystem;

class AlphaSettingTest : public testing::Test {
protected:
    // Each test gets its own folder named after it. The folder is cleared first, so files left by
    // an earlier run cannot change the outcome.
    void SetUp() override {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::path(testing::TempDir()) / (std::string("alpha_setting_") + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path Path(const std::string& name) const { return dir_ / name; }

    static std::string Contents(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void Put(const fs::path& file, const std::string& content) {
        // The temporary stream is closed at the end of the statement, so the content is on disk
        // before the code under test reads it.
        std::ofstream(file, std::ios::binary) << content;
    }

    fs::path dir_;
};

// An installed program keeps the option in the configuration folder only, also where it could
// write beside itself (as root may under /usr); a program the user unpacked keeps it beside itself
// first (a folder yet to be made included).
TEST_F(AlphaSettingTest, AnInstalledProgramKeepsTheOptionInTheConfigurationFolderOnly) {
    const fs::path name{std::string(AlphaSettingFileName)};
    const fs::path config = Path("config");
    fs::create_directories(Path("unpacked"));
    // The missing folder counts as unpacked because the not-writable test applies only to a folder
    // that exists.
    const struct {
        fs::path program;
        std::vector<fs::path> files;
    } cases[] = {
        {"/usr/bin", {config / name}},
        {"/usr/lib/tolvane-corlune", {config / name}},
        {"/usr/bin/../local/bin", {config / name}},
        {Path("unpacked"), {Path("unpacked") / name, config / name}},
        {Path("missing"), {Path("missing") / name, config / name}}, // made when written
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AlphaSettingFiles(c.program, config), c.files) << c.program;
    }
    // With no configuration folder, even a program under /usr keeps the file beside itself, the
    // only place left.
    EXPECT_EQ(AlphaSettingFiles("/usr/bin", {}), std::vector<fs::path>{"/usr/bin" / name});
}

TEST_F(AlphaSettingTest, WritesExactlyFiveBytes) {
    const fs::path file = Path(std::string(AlphaSettingFileName));
    ASSERT_TRUE(WriteAlphaSettingFile(file, true));
    EXPECT_EQ(Contents(file), std::string("\x20\x31\x20\x0D\x0A"));
    ASSERT_TRUE(WriteAlphaSettingFile(file, false));
    EXPECT_EQ(Contents(file), std::string("\x20\x30\x20\x0D\x0A"));
}

TEST_F(AlphaSettingTest, NextStartReadsWhatWasWritten) {
    const std::vector<fs::path> files{Path("program/x.dat"), Path("config/x.dat")};
    // Neither folder exists yet. The write makes the program folder and lands there, and the read
    // finds that file first.
    ASSERT_TRUE(WriteAlphaSetting(files, true).has_value());
    EXPECT_TRUE(ReadAlphaSetting(files));
    ASSERT_TRUE(WriteAlphaSetting(files, false).has_value());
    EXPECT_FALSE(ReadAlphaSetting(files));
}

TEST_F(AlphaSettingTest, NoFileMeansOff) {
    const std::vector<fs::path> files{Path("a.dat"), Path("b.dat")};
    EXPECT_FALSE(ReadAlphaSetting(files));
    EXPECT_FALSE(ReadAlphaSettingFile(Path("a.dat")).has_value());
}

// Only the start of the file counts: what lies beyond its first 4 KiB is never read, so a huge
// file costs nothing.
TEST_F(AlphaSettingTest, OnlyTheStartOfAHugeFileIsRead) {
    // The first 4096 bytes hold the 1 and spaces only; the rest is never read.
    Put(Path("a.dat"), "1" + std::string(8192, ' '));
    EXPECT_EQ(ReadAlphaSettingFile(Path("a.dat")), 1);
    // Here those 4096 bytes are all spaces, so the read sees no number and yields 0 rather than
    // nothing.
    Put(Path("b.dat"), std::string(8192, ' ') + "1");
    EXPECT_EQ(ReadAlphaSettingFile(Path("b.dat")), 0) << "the number lies beyond the start";
}

TEST_F(AlphaSettingTest, FallsBackToTheNextPlaceWhenTheFirstCannotBeWritten) {
    // A plain file named blocker cannot serve as a folder, so blocker/x.dat can be neither written
    // nor read. The write therefore moves on to the configuration folder.
    Put(Path("blocker"), "a file where a folder should be");
    const std::vector<fs::path> files{Path("blocker/x.dat"), Path("config/x.dat")};

    EXPECT_EQ(WriteAlphaSetting(files, true), files[1]);
    EXPECT_TRUE(ReadAlphaSetting(files));
}

TEST_F(AlphaSettingTest, TheProgramFolderDecidesWhenItHoldsAFile) {
    const std::vector<fs::path> files{Path("program/x.dat"), Path("config/x.dat")};
    fs::create_directories(Path("program"));
    fs::create_directories(Path("config"));
    Put(files[0], " 0 \r\n");
    Put(files[1], " 1 \r\n"); // left from a time the program's folder could not be written
    // Both files exist and disagree; the first in the list decides, so the read is off.
    EXPECT_FALSE(ReadAlphaSetting(files));

    EXPECT_EQ(WriteAlphaSetting(files, true), files[0]);
    EXPECT_TRUE(ReadAlphaSetting(files));
    EXPECT_EQ(Contents(files[1]), " 1 \r\n"); // the other copy stays
    EXPECT_EQ(WriteAlphaSetting(files, false), files[0]);
    EXPECT_FALSE(ReadAlphaSetting(files));
    EXPECT_EQ(Contents(files[1]), " 1 \r\n");
}

TEST_F(AlphaSettingTest, TheConfigurationFolderIsTheFallbackWhenTheProgramFolderHasNoFile) {
    const std::vector<fs::path> files{Path("program/x.dat"), Path("config/x.dat")};
    fs::create_directories(Path("program"));
    fs::create_directories(Path("config"));
    Put(files[1], " 1 \r\n");
    EXPECT_TRUE(ReadAlphaSetting(files));
}

TEST_F(AlphaSettingTest, FailureWhenNoPlaceCanBeWritten) {
    Put(Path("blocker"), "");
    const std::vector<fs::path> files{Path("blocker/x.dat"), Path("blocker/y.dat")};
    EXPECT_FALSE(WriteAlphaSettingFile(files[0], true));
    // The first place fails to write and, being unreadable as well, does not end the attempt. The
    // second place fails too, so nothing is returned.
    EXPECT_FALSE(WriteAlphaSetting(files, true).has_value());
}

// One file content and the number ParseAlphaSetting should make of it.
struct ParseCase {
    const char* content;
    int value;
};

class ParseAlphaSettingTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseAlphaSettingTest, ReadsTheFirstNumber) {
    EXPECT_EQ(ParseAlphaSetting(GetParam().content), GetParam().value);
}

// By these expectations a fraction rounds half to even (2.5 to 2, 3.5 to 4). 32767.5 rounds past
// the 16-bit range and gives 0, and a line break before the number hides it.
INSTANTIATE_TEST_SUITE_P(
    Contents, ParseAlphaSettingTest,
    testing::Values(ParseCase{" 1 \r\n", 1}, ParseCase{" 0 \r\n", 0}, ParseCase{" 2 ", 2},
                    ParseCase{"1", 1}, ParseCase{"  -1,5\r\n", -1}, ParseCase{"7,0", 7},
                    ParseCase{"+3", 3}, ParseCase{"32767", 32767}, ParseCase{"-32768", -32768},
                    ParseCase{"", 0}, ParseCase{"   \r\n", 0}, ParseCase{"abc", 0},
                    ParseCase{"1abc", 1}, ParseCase{"99999", 0}, ParseCase{"32768", 0},
                    ParseCase{"\r\n1", 0}, ParseCase{" 1.0 \r\n", 1}, ParseCase{"2.5", 2},
                    ParseCase{"3.5", 4}, ParseCase{"0.5", 0}, ParseCase{"0.6,0", 1},
                    ParseCase{"-0.4", 0}, ParseCase{"32767.5", 0}));

TEST_F(AlphaSettingTest, AFileHolding2MeansOnAndGarbageMeansOff) {
    const std::vector<fs::path> files{Path("x.dat")};
    Put(files[0], " 2 \r\n");
    // Any nonzero number, 2 included, turns the option on, since the read only compares with 0.
    EXPECT_TRUE(ReadAlphaSetting(files));
    Put(files[0], " 1.0 \r\n");
    EXPECT_TRUE(ReadAlphaSetting(files));
    Put(files[0], "abc");
    EXPECT_FALSE(ReadAlphaSetting(files));
    // 99999 parses to 0, so it reads as off, like unreadable or empty content.
    Put(files[0], "99999");
    EXPECT_FALSE(ReadAlphaSetting(files));
    Put(files[0], "");
    EXPECT_FALSE(ReadAlphaSetting(files));
}

} // namespace
} // namespace tolvane
