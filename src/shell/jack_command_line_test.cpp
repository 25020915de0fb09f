// The program from a terminal beside a real JACK server of the test's own: --list-devices, play
// through the program's JACK MIDI output to a monitor, the synthesizer's audio ports during play,
// and a server that stops during play.

#include "shell/command_line_fixture.h"
#include "test_support/command_output.h"
#include "test_support/jack_test_server.h"

#include <QRegularExpression>
#include <QTest>

#include <csignal>
#include <fstream>
#include <sstream>

namespace tolvane::command_line {
namespace {

using testing_commands::Output;
using testing_jack::JackTestServer;
using testing_jack::Spawn;
using testing_jack::StopAndWait;

constexpr const char* MidiOut = "Tolvane Corlune Pro:MIDI out";

// A substring test over the text of jack_lsp and of the monitor's dump file.
bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Asks `found` until it holds, for at most 20 s: for what another process makes.
template <typename Found> bool Eventually(Found found) {
    // qWaitFor runs Qt events between tries and returns false once 20000 ms pass without found
    // holding.
    return QTest::qWaitFor(found, 20000);
}

// Adds two things to the command-line fixture: a song whose play lasts, and the number the listing
// gives the JACK MIDI output. Each test starts its own JackTestServer.
class JackCommandLineTest : public CommandLineTest {
protected:
    // A song that goes on: key 60 on track 0 every other step, played in a loop of 16 steps.
    QString LongSong() {
        Song song;
        // Row 67 is key 60, because rows count down from key 127 (127 - 60 = 67), as in the
        // controller's AddressOfRow(127 - key). That is the 0x3C the monitor must receive.
        for (int step = 0; step < 16; step += 2) {
            PutNote(song, 0, 67, step, 1, 0);
        }
        song.Tempo = 300;
        return WriteSong(QStringLiteral("long.mia"), song);
    }
    // Loops steps 0 to 15 and asks for 200 repeats, so play is still going while a test inspects
    // the ports and then interrupts it or stops the server.
    QStringList PlayLong(const QString& device) {
        return {QStringLiteral("--play"),   LongSong(),
                QStringLiteral("--device"), device,
                QStringLiteral("--loop"),   QStringLiteral("0"),
                QStringLiteral("15"),       QStringLiteral("--times"),
                QStringLiteral("200")};
    }
    // The number --list-devices gives the JACK MIDI output.
    QString JackDevice() {
        // The pattern is matched in multiline mode, so the JACK line may stand anywhere in the
        // listing. With no match, captured(1) is an empty string, which callers assert against.
        const Outcome listed = Run({QStringLiteral("--list-devices")});
        static const QRegularExpression jack(QStringLiteral("^output (\\d+): JACK MIDI Output$"),
                                             QRegularExpression::MultilineOption);
        return jack.match(listed.out).captured(1);
    }
};

TEST_F(CommandLineTest, ListDevicesPrintsTheNumberedOutputsAndTheInputsWithoutADisplay) {
    QProcessEnvironment env = Terminal();
    // A server name that nothing runs under, so the listing must come out without any JACK device.
    env.insert(QStringLiteral("JACK_DEFAULT_SERVER"), QStringLiteral("tolvane-test-none"));
    const Outcome outcome = Run({QStringLiteral("--list-devices")}, env);
    ASSERT_TRUE(ExitedWith(outcome, 0));
    EXPECT_EQ(outcome.err, QString());
    const QStringList lines = Lines(outcome.out);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines[0], QStringLiteral("output 0: MIDI Mapper (the built-in synthesizer)"));
    static const QRegularExpression form(QStringLiteral("^(output (\\d+)|input): .+$"));
    int next = 0;
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = form.match(line);
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        // Input lines leave group 2 empty and carry no number, so only output lines advance next:
        // the outputs must count 0, 1, 2 in order.
        if (match.captured(2).isEmpty()) {
            continue;
        }
        EXPECT_EQ(match.captured(2).toInt(), next++) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("JACK"))) << "no server, no JACK output";
    }
    // An extra operand after --list-devices is a usage error, with status 2.
    EXPECT_TRUE(ExitedWith(Run({QStringLiteral("--list-devices"), QStringLiteral("x")}), 2));
}

TEST_F(JackCommandLineTest, ListsTheJackOutputAndInputsAndPlaysASongToAConnectedMonitor) {
    JackTestServer jack;
    TOLVANE_REQUIRE_JACK(jack);
    // A sequencer client named Keys gives the server a MIDI output port, which the listing must
    // show as an input. It is stopped before play, so it sends nothing to the monitor.
    const pid_t keys = Spawn({"/usr/bin/jack_midiseq", "Keys", "24000", "0", "60", "12000"});
    ASSERT_TRUE(Eventually([] { return Contains(Output("jack_lsp"), "Keys:out"); }));
    const Outcome listed = Run({QStringLiteral("--list-devices")});
    ASSERT_TRUE(ExitedWith(listed, 0));
    EXPECT_TRUE(Lines(listed.out).contains(QStringLiteral("input: Keys:out (JACK)")))
        << listed.out.toStdString();
    const QString device = JackDevice();
    ASSERT_FALSE(device.isEmpty()) << listed.out.toStdString();
    // The JACK output comes last among the numbered outputs.
    EXPECT_EQ(Lines(listed.out).filter(QStringLiteral("output ")).last(),
              QStringLiteral("output %1: JACK MIDI Output").arg(device));
    StopAndWait(keys, SIGTERM, std::chrono::seconds(5));

    const std::string dumpPath = Path(QStringLiteral("dump.txt")).toStdString();
    // stdbuf -oL makes the dump line-buffered, so each received message reaches the file as it
    // arrives. exec lets SIGTERM reach the dump itself rather than the shell.
    const pid_t monitor = Spawn({"/bin/sh", "-c", "exec stdbuf -oL jack_midi_dump > " + dumpPath});
    QProcess play;
    QProcessEnvironment logged = Terminal();
    // The program sends its outgoing messages to this log, which LogLines reads after it exits.
    logged.insert(QStringLiteral("TOLVANE_MIDI_LOG"), LogPath());
    Start(play, PlayLong(device), logged);
    ASSERT_TRUE(Eventually([] {
        const std::string ports = Output("jack_lsp");
        return Contains(ports, MidiOut) && Contains(ports, "midi-monitor:input");
    }));
    // jack_lsp -c prints each connection indented under its port. An indented midi-monitor:input
    // would mean the program connected it by itself.
    EXPECT_FALSE(Contains(Output("jack_lsp -c"), std::string("   ") + "midi-monitor:input"))
        << "nothing is connected without the user";
    ASSERT_EQ(std::system("jack_connect 'Tolvane Corlune Pro:MIDI out' midi-monitor:input"), 0);
    const auto dump = [&] {
        std::ifstream file(dumpPath);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    };
    // Without real-time scheduling a busy machine makes the monitor miss whole JACK cycles, and
    // their messages with them (JACK's xruns); the song repeats its notes until both kinds came.
    EXPECT_TRUE(Eventually([&] {
        const std::string received = dump();
        // The note-on and note-off of key 60 (0x3C) on channel 0, at velocity 127 and 0, in the
        // lower-case hex the dump prints.
        return Contains(received, "90 3c 7f") && Contains(received, "80 3c 00");
    })) << dump();
    ::kill(static_cast<pid_t>(play.processId()), SIGINT);
    EXPECT_TRUE(ExitedWith(Finish(play), 0));
    const QStringList sent = LogLines().filter(QStringLiteral(" 3C "));
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_TRUE(sent.last().endsWith(QStringLiteral("80 3C 00"))) << "the note was ended";
    StopAndWait(monitor, SIGTERM, std::chrono::seconds(5));
}

TEST_F(JackCommandLineTest, TheSynthesizersAudioPortsAppearDuringPlayUnderTheProgramsName) {
    JackTestServer jack;
    TOLVANE_REQUIRE_JACK(jack);
    QProcess play;
    // Device 0 is the built-in synthesizer, which the listing test finds first. Through JACK its
    // ports must be named after the program, not fluidsynth, and be left unconnected.
    Start(play, PlayLong(QStringLiteral("0")), Terminal());
    ASSERT_TRUE(Eventually([] { return Contains(Output("jack_lsp"), "Tolvane Corlune Pro:"); }))
        << Output("jack_lsp");
    const std::string ports = Output("jack_lsp -c");
    EXPECT_FALSE(Contains(ports, "fluidsynth")) << ports;
    EXPECT_FALSE(Contains(ports, "   ")) << "connected without the user:\n" << ports;
    ::kill(static_cast<pid_t>(play.processId()), SIGINT);
    EXPECT_TRUE(ExitedWith(Finish(play), 0));
}

TEST_F(JackCommandLineTest, AServerThatStopsDuringPlayEndsPlayWithAMessage) {
    // Each pass gets a server of its own, since the previous one was stopped. JackDevice runs
    // after the new server is up, so the JACK output is listed.
    for (const bool midi : {true, false}) {
        SCOPED_TRACE(midi ? "JACK MIDI output" : "synthesizer through JACK");
        JackTestServer jack;
        TOLVANE_REQUIRE_JACK(jack);
        const QString device = midi ? JackDevice() : QStringLiteral("0");
        ASSERT_FALSE(device.isEmpty());
        QProcess play;
        Start(play, PlayLong(device), Terminal());
        ASSERT_TRUE(
            Eventually([] { return Contains(Output("jack_lsp"), "Tolvane Corlune Pro:"); }));
        // Stopping the server only once the program's ports exist makes sure play had begun on
        // JACK. The program must then end with that single line and exit status 3.
        jack.Stop();
        const Outcome outcome = Finish(play);
        EXPECT_TRUE(FailedWithOneLine(outcome, {QStringLiteral("JACK server stopped")}));
        EXPECT_EQ(outcome.exitCode, 3);
    }
}

} // namespace
} // namespace tolvane::command_line
