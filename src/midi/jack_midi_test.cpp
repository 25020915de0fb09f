// The JACK side of the MIDI layer against a real JACK server of the test's own: the input takes
// what another JACK program plays, the program's JACK MIDI output reaches a monitor, the built-in
// synthesizer's audio ports carry the program's name, and a server that stops is reported.

#include "midi/jack_midi_port.h"
#include "midi/jack_server.h"
#include "midi/synth_port.h"
#include "midi/system_midi_input.h"
#include "midi/system_port_factory.h"
#include "test_support/command_output.h"
#include "test_support/jack_test_server.h"
#include "test_support/scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace tolvane {
namespace {

using testing_commands::Output;
using testing_jack::JackTestServer;
using testing_jack::Spawn;
using testing_jack::StopAndWait;

// Asks `found` every 50 ms until it holds, for at most `limit`: for what another process makes.
template <typename Found> bool Eventually(Found found, std::chrono::seconds limit) {
    // The deadline is fixed before the first check, so a slow found() counts against the limit.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!found()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// What a thread of the system's hands over, kept for the test's thread.
template <typename T> class Inbox {
public:
    // The notify comes after the lock is released, so a woken waiter can take the mutex at once.
    void Put(T value) {
        {
            std::lock_guard lock(mutex_);
            values_.push_back(std::move(value));
        }
        arrived_.notify_all();
    }
    template <typename Match> bool WaitFor(Match match, std::chrono::seconds limit) {
        std::unique_lock lock(mutex_);
        // Waits until any kept value matches, including values that arrived before the call. It
        // returns false once the limit passes.
        return arrived_.wait_for(
            lock, limit, [&] { return std::any_of(values_.begin(), values_.end(), match); });
    }
    // A copy taken under the lock, so the caller can read it while more values arrive.
    std::vector<T> Values() const {
        std::lock_guard lock(mutex_);
        return values_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<T> values_;
};

TEST(JackMidiTest, WithoutAServerNothingOfJackIsOfferedOrOpened) {
    // Points JACK clients at a server name nobody started, so no server is found.
    const ScopedEnvironment server("JACK_DEFAULT_SERVER", "tolvane-test-never-started");
    EXPECT_FALSE(JackServerRuns());
    EXPECT_EQ(JackWatch::Open([] {}), nullptr);
    SynthSettings settings;
    const SystemPortFactory ports(settings);
    // While no server runs, the JACK output is not among the devices.
    for (int i = 0; i < ports.DeviceCount(); ++i) {
        EXPECT_NE(ports.DeviceName(i), JackMidiPort::Caption);
    }
    SystemMidiInput input;
    // Nor is any port of the input marked as JACK.
    for (const std::string& name : input.PortNames()) {
        EXPECT_FALSE(name.ends_with("(JACK)")) << name;
    }
    JackMidiPort port;
    // Without a server, Open fails at the watch, before any RtMidi port is made.
    EXPECT_EQ(port.Open(), MidiResult::BadDeviceId);
    EXPECT_EQ(port.LastError(), "No JACK server runs");
}

TEST(JackMidiTest, TheInputTakesTheNotesAnotherJackProgramPlays) {
    JackTestServer jack;
    TOLVANE_REQUIRE_JACK(jack);
    EXPECT_TRUE(JackServerRuns());
    // A half-second loop at 48 kHz: key 60 from its start for a quarter of a second.
    const pid_t sequencer = Spawn({"/usr/bin/jack_midiseq", "Keys", "24000", "0", "60", "12000"});
    SystemMidiInput input;
    int index = -1;
    // The sequencer's port appears only once that process has registered it. index is its place in
    // the input's list, or -1 until then.
    ASSERT_TRUE(Eventually(
        [&] {
            const std::vector<std::string> names = input.PortNames();
            const auto at = std::find(names.begin(), names.end(), "Keys:out (JACK)");
            index = at == names.end() ? -1 : static_cast<int>(at - names.begin());
            return index >= 0;
        },
        std::chrono::seconds(10)));
    Inbox<ShortMessage> received;
    // The callback runs on a thread of the system's, so the messages are handed over through the
    // Inbox.
    ASSERT_TRUE(input.Open(index, [&](ShortMessage message) { received.Put(message); }))
        << input.LastError();
    // Opening the input registers a JACK port under the program's name.
    EXPECT_TRUE(Contains(Output("jack_lsp"), "Tolvane Corlune Pro Input:MIDI in"));
    // The first wait needs a sounding note-on of key 60, velocity above 0.
    EXPECT_TRUE(received.WaitFor(
        [](ShortMessage m) { return StatusOf(m) == 0x90 && Data1Of(m) == 60 && Data2Of(m) > 0; },
        std::chrono::seconds(10)));
    // The note's end may arrive as a note off or as a note-on of velocity 0.
    EXPECT_TRUE(received.WaitFor(
        [](ShortMessage m) {
            return (StatusOf(m) == 0x80 || (StatusOf(m) == 0x90 && Data2Of(m) == 0)) &&
                   Data1Of(m) == 60;
        },
        std::chrono::seconds(10)));
    // What RtMidi hands over from any port, ALSA's as JACK's, goes through the same delivery:
    // system messages and broken ones are left out.
    const std::vector<std::vector<unsigned char>> delivered = {
        {0xF8}, {0xF0, 0x7E, 0x7F, 0xF7}, {0x91, 61}, {0x91, 61, 0x80}, {0xB1, 64, 127}};
    // These bytes are fed to Deliver directly and do not travel through JACK.
    for (const std::vector<unsigned char>& bytes : delivered) {
        input.Deliver(bytes.data(), bytes.size());
    }
    const std::vector<ShortMessage> all = received.Values();
    // The note-on cut short and the one with 0x80 as its velocity are both dropped, so no kept
    // message names key 61.
    EXPECT_EQ(
        std::count_if(all.begin(), all.end(), [](ShortMessage m) { return Data1Of(m) == 61; }), 0);
    // The one whole controller message is kept exactly once.
    EXPECT_EQ(std::count(all.begin(), all.end(), ControlChangeMessage(1, 64, 127)), 1);
    input.Close();
    const std::size_t count = received.Values().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(600)); // a whole loop more
    // The count taken at Close must not grow during the wait.
    EXPECT_EQ(received.Values().size(), count) << "a message after Close()";
    // Closing also removes the input's JACK port.
    EXPECT_FALSE(Contains(Output("jack_lsp"), "Tolvane Corlune Pro Input"));
    // The sequencer is a separate process and is stopped explicitly.
    StopAndWait(sequencer, SIGTERM, std::chrono::seconds(5));
}

TEST(JackMidiTest, TheJackOutputIsListedLastAndDeliversToAConnectedMonitor) {
    JackTestServer jack;
    TOLVANE_REQUIRE_JACK(jack);
    const SystemPortFactory ports{SynthSettings{}};
    ASSERT_GE(ports.DeviceCount(), 1);
    // While a server runs, the JACK output is the last device.
    EXPECT_EQ(ports.DeviceName(ports.DeviceCount() - 1), JackMidiPort::Caption);

    JackMidiPort port;
    ASSERT_EQ(port.Open(), MidiResult::Ok) << port.LastError();
    const std::string lsp = Output("jack_lsp -c");
    EXPECT_TRUE(Contains(lsp, "Tolvane Corlune Pro:MIDI out")) << lsp;
    ScratchFolder folder;
    const std::string dumpPath = (folder.Path() / "dump.txt").string();
    // Line-buffered output lets the dump file show each message soon after it arrives.
    const pid_t monitor = Spawn({"/bin/sh", "-c", "exec stdbuf -oL jack_midi_dump > " + dumpPath});
    ASSERT_TRUE(Eventually([] { return Contains(Output("jack_lsp"), "midi-monitor:input"); },
                           std::chrono::seconds(10)));
    // jack_lsp -c indents the connections under each port, so the monitor's input name indented
    // with three spaces would mean a connection.
    EXPECT_FALSE(Contains(Output("jack_lsp -c"), "   midi-monitor:input"))
        << "nothing is connected without the user";
    // The test connects the port itself, as a user would.
    ASSERT_EQ(std::system("jack_connect 'Tolvane Corlune Pro:MIDI out' midi-monitor:input"), 0);
    const auto dump = [&] {
        std::ifstream file(dumpPath);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    };
    // The monitor dumps bytes in hex: NoteOnMessage(2, 64, 100) shows as 92 40 64, that is status
    // 0x92, key 0x40 = 64, velocity 0x64 = 100. Each try sends again.
    ASSERT_TRUE(Eventually(
        [&] {
            port.SendShortMessage(NoteOnMessage(2, 64, 100));
            return Contains(dump(), "92 40 64");
        },
        std::chrono::seconds(10)))
        << dump();
    // A monitor that misses a JACK cycle on a busy machine misses its messages: sent until seen.
    EXPECT_TRUE(Eventually(
        [&] {
            port.SendShortMessage(NoteOffMessage(2, 64));
            // The note-off of key 64 on channel 2 shows with a velocity byte of 00.
            return Contains(dump(), "82 40 00");
        },
        std::chrono::seconds(10)))
        << dump();
    StopAndWait(monitor, SIGTERM, std::chrono::seconds(5));
}

TEST(JackMidiTest, AServerThatStopsIsReportedAndClosingAfterwardsReturns) {
    JackTestServer jack;
    TOLVANE_REQUIRE_JACK(jack);
    Inbox<std::string> lost;
    JackMidiPort port;
    // The handler runs on a thread of JACK's, so the reason is handed over through the Inbox.
    port.SetLostHandler([&](const std::string& why) { lost.Put(why); });
    ASSERT_EQ(port.Open(), MidiResult::Ok) << port.LastError();
    // Stopping the server while the port is open is what sets off the watch.
    jack.Stop();
    ASSERT_TRUE(lost.WaitFor([](const std::string&) { return true; }, std::chrono::seconds(10)));
    // Exactly one report, carrying GoneMessage.
    EXPECT_EQ(lost.Values(), std::vector<std::string>{JackWatch::GoneMessage});
    port.SendShortMessage(NoteOnMessage(0, 60, 100)); // goes nowhere, harmlessly
    // Close must still return once the server has gone.
    port.Close();
    EXPECT_FALSE(port.IsOpen());
}

TEST(JackMidiTest, TheSynthesizerPlaysThroughJackUnderTheProgramsNameConnectedToNothing) {
    JackTestServer jack;
    TOLVANE_REQUIRE_JACK(jack);
    SynthSettings settings;
    // The default soundfonts are set so that the synthesizer can open.
    settings.SoundFonts = SynthSettings::DefaultSoundFonts();
    Inbox<std::string> lost;
    SynthPort synth(settings);
    synth.SetLostHandler([&](const std::string& why) { lost.Put(why); });
    ASSERT_EQ(synth.Open(), MidiResult::Ok) << synth.LastError();
    EXPECT_EQ(synth.SampleRate(), 48000) << "the server's rate, else every note is out of tune";
    const std::string ports = Output("jack_lsp -c");
    EXPECT_TRUE(Contains(ports, "Tolvane Corlune Pro:")) << ports;
    // Its ports carry the program's name, not the library's default client name.
    EXPECT_FALSE(Contains(ports, "fluidsynth")) << ports;
    // Any indented line in jack_lsp -c is a connection, and there must be none.
    EXPECT_FALSE(Contains(ports, "   ")) << "connected without the user:\n" << ports;
    jack.Stop();
    // The synthesizer reports a stopped server through its lost handler as well.
    EXPECT_TRUE(lost.WaitFor([](const std::string&) { return true; }, std::chrono::seconds(10)));
    synth.Close();
}

} // namespace
} // namespace tolvane
