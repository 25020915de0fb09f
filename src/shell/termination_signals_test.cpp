/*
 * Checks TerminationSignals three ways. Each signal raised while an object lives reaches the
 * callback later on the test's own thread, and after the object goes, a marker handler installed
 * beforehand runs again. A SIGTERM during play, answered by closing the window, must end every
 * sounding note before the recorded device closes. A forked child that raises a signal and then
 * blocks in a read must die of that same signal.
 */
#include "shell/termination_signals.h"

#include "files/project_file.h"
#include "test_support/test_window.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QToolButton>

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace tolvane {
namespace {

constexpr int WaitMs = 30000;

// Written only from a signal handler, hence volatile sig_atomic_t.
volatile std::sig_atomic_t previousHandlerRan = 0;
extern "C" void PreviousHandler(int) {
    previousHandlerRan = 1;
}

TEST(TerminationSignalsTest, EachSignalReachesTheWindowThreadAndTheOldHandlerComesBack) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        struct sigaction previous {};
        previous.sa_handler = PreviousHandler;
        sigemptyset(&previous.sa_mask);
        struct sigaction saved {};
        // saved holds the handler from before the test, put back at the end of each round.
        ASSERT_EQ(::sigaction(signal, &previous, &saved), 0);
        {
            std::vector<int> received;
            Qt::HANDLE thread = nullptr;
            const TerminationSignals termination([&](int number) {
                received.push_back(number);
                thread = QThread::currentThreadId();
            });
            ASSERT_TRUE(termination.IsActive());

            std::raise(signal);
            // The handler only writes a byte to the pipe; the callback waits for the notifier to
            // fire.
            EXPECT_TRUE(received.empty()) << "the call waits for the event loop";
            EXPECT_TRUE(QTest::qWaitFor([&] { return !received.empty(); }, WaitMs));
            EXPECT_EQ(received, std::vector<int>{signal});
            EXPECT_EQ(thread, QThread::currentThreadId());
            EXPECT_EQ(previousHandlerRan, 0);
        }
        // The destructor put the marker handler back, so this raise reaches it.
        std::raise(signal);
        EXPECT_EQ(previousHandlerRan, 1) << signal;
        previousHandlerRan = 0;
        ::sigaction(signal, &saved, nullptr);
    }
}

// The window closed by a signal in the middle of play: every note that sounds is switched off
// before the device closes.
TEST(TerminationSignalsTest, ASignalDuringPlayEndsEveryNoteBeforeTheDeviceCloses) {
    Song song;
    song.Tempo = 300;
    for (const int track : {0, 1, 2}) {
        const int row = 60 + track;
        song.NoteGrid[track][0] = StartCell(row);
        // One note held over 600 steps per track, so all three still sound when the signal comes.
        for (int s = 1; s < 600; ++s) {
            song.NoteGrid[track][s] = ContinuationCell(row);
        }
        for (int s = 0; s < 600; ++s) {
            // Track 1's value 140 is what the last check finds as key 140 - 93 = 47 on channel
            // index 9.
            song.InstGrid[track][s] = static_cast<Cell>(track == 1 ? 140 : 10 * track);
        }
    }
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("long.mia"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(FormatProject(song)));
    }
    TestWindow test(TestWindowOptions::WithProject(path));
    Form1& window = *test.window;
    window.show();
    const TerminationSignals termination([&window](int) { window.close(); });
    RecordingPort& synth = *test.Synth();
    auto noteOns = [&synth] {
        int count = 0;
        for (const ShortMessage m : synth.Messages()) {
            // A note-on is status 0x9n with nonzero velocity; velocity 0 acts as a note-off.
            count += (StatusOf(m) & 0xF0) == 0x90 && Data2Of(m) != 0 ? 1 : 0;
        }
        return count;
    };

    QTest::mouseClick(window.findChild<QToolButton*>(QStringLiteral("PlayAndStop_0")),
                      Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return noteOns() == 3; }, WaitMs));
    std::raise(SIGTERM);
    ASSERT_TRUE(QTest::qWaitFor([&] { return synth.CloseCount() > 0; }, WaitMs));

    std::map<std::pair<int, int>, int> sounding; // (status low nibble, key) -> open note-ons
    bool closed = false;
    // Events replay in order: a note-on raises its count, a note-off or zero-velocity note-on
    // clears it, and at each Close every count must be zero.
    for (const RecordingPort::Event& event : synth.Events()) {
        if (event.Kind == RecordingPort::EventKind::Close) {
            closed = true;
            for (const auto& [note, count] : sounding) {
                EXPECT_EQ(count, 0) << "channel " << note.first << " key " << note.second;
            }
        }
        if (event.Kind != RecordingPort::EventKind::Message) {
            continue;
        }
        EXPECT_FALSE(closed) << "a message after the device closed";
        const int kind = StatusOf(event.Message) & 0xF0;
        const std::pair note{StatusOf(event.Message) & 0x0F, Data1Of(event.Message)};
        if (kind == 0x90 && Data2Of(event.Message) != 0) {
            ++sounding[note];
        } else if (kind == 0x80 || kind == 0x90) {
            sounding[note] = 0;
        }
    }
    EXPECT_TRUE(closed);
    EXPECT_EQ(sounding.size(), 3u) << "two melodic tracks and one percussion key";
    EXPECT_TRUE(sounding.contains({9, 140 - 93}));
}

// A window thread that cannot take the signal (its start-up stuck on a read, say) does not keep
// the program alive: the signal ends it, with that signal's status, a few seconds later. The
// window thread is a child process's, stuck on a pipe that nobody writes; a child that outlives
// its safety alarm ends with SIGALRM instead.
TEST(TerminationSignalsTest, ASignalTheWindowThreadCannotTakeEndsTheProgram) {
    for (const int signal : {SIGTERM, SIGHUP}) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::alarm(60);
            // Once the signal is raised, the handler resets the alarm to the five-second grace,
            // whose handler resets the signal to its default and sends it again.
            const TerminationSignals termination([](int) {});
            int stuck[2];
            if (termination.IsActive() && ::pipe(stuck) == 0) {
                std::raise(signal);
                char byte = 0;
                // Never returns by itself: the child holds the write end, so no end of file comes,
                // and only the grace alarm's signal ends it.
                [[maybe_unused]] const ssize_t read = ::read(stuck[0], &byte, 1);
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), signal);
    }
}

} // namespace
} // namespace tolvane
