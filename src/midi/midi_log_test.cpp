/*
 * Checks the line format on fixed times and messages, then drives a MidiOutput that writes to a
 * temporary file, with a clock the test sets, to see that lines follow existing content whether or
 * not a device is open, and that a path that cannot be opened leaves the log closed.
 */
#include "midi/midi_log.h"
#include "midi/midi_output.h"
#include "test_support/recording_port_factory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace tolvane {
namespace {

using std::chrono::microseconds;

TEST(MidiLogTest, LineFormat) {
    // Each case pairs a time in microseconds with a message and its expected line: 5 and 12050
    // show the zero padding of the remainder, 3600000001 that large millisecond counts keep every
    // digit.
    const struct {
        long long micros;
        ShortMessage message;
        const char* line;
    } cases[] = {
        {1234567, NoteOnMessage(0, 60, 127), "1234.567 90 3C 7F"},
        {0, NoteOffMessage(9, 38), "0.000 89 26 00"},
        {5, ProgramChangeMessage(3, 40), "0.005 C3 28"},
        {12050, ControlChangeMessage(7, 32, 0), "12.050 B7 20 00"},
        {3600000001, ControlChangeMessage(15, 0, 127), "3600000.001 BF 00 7F"},
        {999, PackShortMessage(0xD2, 100), "0.999 D2 64"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MidiLog::FormatLine(microseconds(c.micros), c.message), c.line);
    }
}

class MidiLogFileTest : public ::testing::Test {
protected:
    void TearDown() override { std::filesystem::remove(path_); }

    std::vector<std::string> Lines() const {
        std::ifstream in(path_);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    // The process id keeps test processes that run at once from sharing a file; TearDown removes
    // it after each test.
    const std::string path_ = (std::filesystem::temp_directory_path() /
                               ("tolvane-midi-log-" + std::to_string(getpid()) + ".txt"))
                                  .string();
    long long now_ = 0;
    // The clock reads now_ at every write, so a test sets the stamp of the next line by assigning
    // now_ first.
    MidiLog::Clock clock_ = [this] { return microseconds(now_); };
};

TEST_F(MidiLogFileTest, EveryMessageIsAppendedWhetherOrNotADeviceIsOpen) {
    { std::ofstream(path_) << "earlier line\n"; }
    auto* ports = new RecordingPortFactory({"Port A"});
    MidiOutput output(std::unique_ptr<PortFactory>(ports), path_, clock_);

    now_ = 1234567;
    output.SendShortMessage(NoteOnMessage(0, 60, 127)); // nothing open yet
    ASSERT_EQ(output.Open(0), 0);
    now_ = 1500000;
    output.SendShortMessage(ProgramChangeMessage(2, 73));
    now_ = 1500001;
    output.SendShortMessage(ControlChangeMessage(2, 0, 0));
    EXPECT_EQ(Lines(), (std::vector<std::string>{"earlier line", "1234.567 90 3C 7F",
                                                 "1500.000 C2 49", "1500.001 B2 00 00"}));
}

TEST_F(MidiLogFileTest, NoteOffsOfAClosedDeviceAreLoggedToo) {
    MidiOutput output(std::make_unique<RecordingPortFactory>(), path_, clock_);
    ASSERT_EQ(output.Open(-1), 0);
    output.SendShortMessage(NoteOnMessage(9, 38, 127));
    now_ = 250000;
    // Close releases the sounding note, and that note-off is logged too: note-on 99 26 7F on
    // channel 9, key 38, becomes 89 26 00, stamped at 250 ms.
    output.Close();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"0.000 99 26 7F", "250.000 89 26 00"}));
}

TEST(MidiLogTest, AnUnwritablePathLeavesTheLogClosed) {
    MidiLog log("/nonexistent-folder/log.txt", [] { return microseconds(0); });
    EXPECT_FALSE(log.IsOpen());
    // A write to a closed log has to return without effect.
    log.Write(NoteOnMessage(0, 60, 127));
}

} // namespace
} // namespace tolvane
