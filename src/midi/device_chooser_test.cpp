/*
 * Tests DeviceChooser through a Menu that joins a RecordingPortFactory, a MidiOutput over it, and
 * a chooser whose message sink records both the text and the reason. The cases cover a menu with
 * no system devices, a long device list, the check mark following each choice, reopening the
 * checked item, a failed open that keeps the choice, items outside the menu, and the real
 * synthesizer with an audio driver that does not exist.
 */
#include "midi/device_chooser.h"

#include "midi/channel_sender.h"
#include "midi/system_port_factory.h"
#include "test_support/recording_port_factory.h"
#include "test_support/scoped_environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace tolvane {
namespace {

// Members are built in declaration order: ports and output before chooser, which reads the
// output's device count, and messages and reasons before the chooser's sink can write to them.
struct Menu {
    explicit Menu(std::vector<std::string> devices)
        : ports(new RecordingPortFactory(std::move(devices))),
          output(std::unique_ptr<PortFactory>(ports)),
          chooser(output, [this](const std::string& text, const std::string& reason) {
              messages.push_back(text);
              reasons.push_back(reason);
          }) {}

    std::vector<int> CheckedItems() const {
        std::vector<int> items;
        for (int item = 0; item < chooser.ItemCount(); ++item) {
            if (chooser.Checked(item)) {
                items.push_back(item);
            }
        }
        return items;
    }

    RecordingPortFactory* ports;
    MidiOutput output;
    std::vector<std::string> messages;
    std::vector<std::string> reasons;
    DeviceChooser chooser;
};

TEST(DeviceChooserTest, WithoutPortsOnlyTheMidiMapperIsListedAndChecked) {
    Menu menu({});
    EXPECT_EQ(menu.chooser.ItemCount(), 1);
    EXPECT_EQ(menu.chooser.Caption(0), "MIDI Mapper");
    // Before the first choice, DeviceId is 0 yet no item is checked.
    EXPECT_EQ(menu.chooser.DeviceId, 0);
    EXPECT_TRUE(menu.CheckedItems().empty());

    EXPECT_EQ(menu.chooser.Choose(0), 0);
    EXPECT_EQ(menu.CheckedItems(), std::vector<int>{0});
    EXPECT_EQ(menu.chooser.DeviceId, -1);
    EXPECT_TRUE(menu.output.IsOpen());
    // Device id -1, the synthesizer's, has its own port in the recording factory.
    EXPECT_EQ(menu.ports->Port(-1)->OpenCount(), 1);
    EXPECT_TRUE(menu.messages.empty());
}

TEST(DeviceChooserTest, EveryPortIsListedBeyondTen) {
    std::vector<std::string> names;
    // Thirteen devices make fourteen items, more than ten.
    for (int i = 0; i < 13; ++i) {
        names.push_back("Synth " + std::to_string(i));
    }
    Menu menu(names);
    ASSERT_EQ(menu.chooser.ItemCount(), 14);
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(menu.chooser.Caption(i + 1), names[i]);
    }
    // Item 14 is one past the last item, so its caption is empty.
    EXPECT_EQ(menu.chooser.Caption(14), "");

    menu.chooser.Choose(13);
    EXPECT_EQ(menu.chooser.DeviceId, 12);
    EXPECT_TRUE(menu.ports->Port(12)->IsOpen());
}

TEST(DeviceChooserTest, TheCheckMarkFollowsTheChoice) {
    Menu menu({"A", "B", "C"});
    const struct {
        int item;
        int deviceId;
    } choices[] = {{0, -1}, {2, 1}, {3, 2}, {0, -1}, {1, 0}};
    for (const auto& c : choices) {
        menu.chooser.Choose(c.item);
        EXPECT_EQ(menu.CheckedItems(), std::vector<int>{c.item});
        EXPECT_EQ(menu.chooser.DeviceId, c.deviceId);
        EXPECT_TRUE(menu.ports->Port(c.deviceId)->IsOpen());
    }
    // After the last choice (item 1, device 0), every other device opened along the way has been
    // closed again.
    for (int id : {-1, 1, 2}) {
        EXPECT_FALSE(menu.ports->Port(id)->IsOpen()) << id;
    }
}

TEST(DeviceChooserTest, ChoosingTheCheckedItemReopensItsDevice) {
    Menu menu({"A"});
    menu.chooser.Choose(1);
    menu.chooser.Choose(1);
    const RecordingPort* port = menu.ports->Port(0);
    // Two opens and one close, because Choose closes the open device before opening again.
    EXPECT_EQ(port->OpenCount(), 2);
    EXPECT_EQ(port->CloseCount(), 1);
    EXPECT_TRUE(port->IsOpen());
    EXPECT_EQ(menu.CheckedItems(), std::vector<int>{1});
}

TEST(DeviceChooserTest, AFailedOpenShowsItsCodeAndKeepsTheChoice) {
    Menu menu({"A"});
    menu.chooser.Choose(0);
    // From here on, device 0 fails to open with code 4.
    menu.ports->SetOpenResult(0, 4);
    EXPECT_EQ(menu.chooser.Choose(1), 4);
    EXPECT_EQ(menu.messages, std::vector<std::string>{"Couldn't open midi out, rc = 4"});
    EXPECT_EQ(menu.reasons, std::vector<std::string>{"Recording port set to fail with 4"});
    EXPECT_EQ(menu.CheckedItems(), std::vector<int>{1});
    // DeviceId is set before the open, so it names the device that failed.
    EXPECT_EQ(menu.chooser.DeviceId, 0);
    EXPECT_FALSE(menu.output.IsOpen());

    // The failed open left nothing open; a later choice still works and shows no new message.
    menu.chooser.Choose(0); // another item can still be chosen
    EXPECT_TRUE(menu.output.IsOpen());
    EXPECT_EQ(menu.messages.size(), 1u);
}

TEST(DeviceChooserTest, ItemsOutsideTheMenuAreIgnored) {
    Menu menu({"A"});
    menu.chooser.Choose(0);
    EXPECT_EQ(menu.chooser.Choose(2), MidiResult::BadDeviceId);
    EXPECT_EQ(menu.chooser.Choose(-1), MidiResult::BadDeviceId);
    // The ignored items leave the earlier choice of item 0 in place.
    EXPECT_EQ(menu.chooser.DeviceId, -1);
    EXPECT_EQ(menu.CheckedItems(), std::vector<int>{0});
    EXPECT_FALSE(menu.chooser.Checked(5));
}

// The real synthesizer with an audio driver that does not exist: the user sees the code, and the
// program goes on with sends that go nowhere.
TEST(DeviceChooserTest, TheSynthesizerWithoutAudioShowsNoDriver) {
    // Set only for this test's scope; SynthSettings::FromEnvironment reads it below.
    ScopedEnvironment driver("TOLVANE_AUDIO_DRIVER", "no-such-driver");
    const SynthSettings settings = SynthSettings::FromEnvironment();
    // The test needs a soundfont that exists on disk, and is skipped without one.
    if (!std::any_of(settings.SoundFonts.begin(), settings.SoundFonts.end(),
                     [](const std::string& path) { return std::filesystem::exists(path); })) {
        GTEST_SKIP() << "no General MIDI soundfont installed";
    }
    MidiOutput output(std::make_unique<SystemPortFactory>(settings));
    std::vector<std::string> messages;
    std::string reason;
    DeviceChooser chooser(output, [&](const std::string& text, const std::string& why) {
        messages.push_back(text);
        reason = why;
    });

    // MidiResult::NoDriver is the code 6 that the message shows.
    EXPECT_EQ(chooser.Choose(0), MidiResult::NoDriver);
    EXPECT_EQ(messages, std::vector<std::string>{"Couldn't open midi out, rc = 6"});
    EXPECT_FALSE(output.IsOpen());
    EXPECT_EQ(reason, output.LastError());
    EXPECT_NE(reason.find("TOLVANE_AUDIO_DRIVER names \"no-such-driver\""), std::string::npos)
        << reason;

    // Sends to an output that failed to open must still go through without failing.
    ChannelSender sender(output);
    sender.MsgTrack = 3;
    sender.SendProgram(40);
    sender.SendNoteOn(67);
    sender.SendNoteOff(67);
    output.Close();
}

} // namespace
} // namespace tolvane
