/*
 * Tests the device listing and the factory against whatever sequencer the machine has; each
 * expectation that depends on the hardware branches on whether the ALSA sequencer device node
 * exists.
 */
#include "midi/alsa_port.h"
#include "midi/system_port_factory.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tolvane {
namespace {

bool HasSequencer() {
    return std::filesystem::exists("/dev/snd/seq");
}

TEST(SystemPortsTest, ListingNeverThrowsAndFindsNothingWithoutASequencer) {
    std::vector<std::string> names;
    EXPECT_NO_THROW(names = AlsaPort::AvailablePortNames());
    if (!HasSequencer()) {
        EXPECT_TRUE(names.empty());
    }
    SystemPortFactory factory{SynthSettings{}};
    EXPECT_EQ(factory.DeviceCount(), static_cast<int>(names.size()));
    for (int i = 0; i < factory.DeviceCount(); ++i) {
        EXPECT_NE(factory.DeviceName(i), "");
    }
    // One past the last index is out of range, so it names nothing.
    EXPECT_EQ(factory.DeviceName(factory.DeviceCount()), "");
}

TEST(SystemPortsTest, TheFactoryMakesTheSynthesizerAndNothingForUnknownIds) {
    SystemPortFactory factory{SynthSettings{}};
    const auto synth = factory.CreatePort(-1);
    ASSERT_NE(synth, nullptr);
    EXPECT_EQ(synth->Name(), "MIDI Mapper");
    // An id equal to the count is past every listed device, and -2 is below the synthesizer's -1.
    EXPECT_EQ(factory.CreatePort(factory.DeviceCount()), nullptr);
    EXPECT_EQ(factory.CreatePort(-2), nullptr);
}

TEST(SystemPortsTest, APortThatIsNotThereFailsToOpen) {
    AlsaPort port("No Such Port 999:0");
    const int rc = port.Open();
    EXPECT_EQ(rc, HasSequencer() ? MidiResult::BadDeviceId : MidiResult::NoDriver);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_NE(port.LastError(), "");
    // Sending and closing are still called on the port that failed to open; the test expects only
    // that they return.
    port.SendShortMessage(NoteOnMessage(0, 60, 127));
    port.Close();
}

} // namespace
} // namespace tolvane
