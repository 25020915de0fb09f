// Drift of live play against the song's grid: a click song (a claves note on every second step)
// played on the real clock, noting when each step went out. Prints the lateness of the steps
// against their places on the grid (Play + (k + 1) steps of 15000 / tempo ms): the last step's,
// the median and p99, and how often and by how much a stall of a whole step or more started the
// grid again (the lateness counts from the grid as restarted). Runs idle and with two CPU-bound
// processes running, each with and without real-time priority (as an ordinary user has it).
//
// The tempo case plays 200 steps at 100, 97 and 137 beats per minute, idle, and prints the span
// from the first step to the last against its exact length, 199 x 15000 / tempo ms: as the steps
// went out, and as the synthesizer places them (the due times of the timed messages).
//
//   bench_drift [--steps N] [--tempo BPM] [--only KEY,KEY...]
//
// Keys: tempo, idle, busy, idle-nort, busy-nort.

#include "playback/play_clock.h"
#include "playback/tempo.h"
#include "playback/transport.h"
#include "song/song.h"

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace tolvane {
namespace {

using Clock = std::chrono::steady_clock;
using MsDouble = std::chrono::duration<double, std::milli>;

// The real clock, noting the first time it was asked: Play's mark, from which the grid counts.
class PlayStartClock : public SteadyPlayClock {
public:
    TimePoint Now() override {
        const TimePoint now = SteadyPlayClock::Now();
        if (start == TimePoint{}) {
            start = now;
        }
        return now;
    }
    TimePoint start{};
};

// Keeps the due time of each note-on, as the synthesizer would place it.
class DueSink : public ShortMessageSink {
public:
    void SendShortMessage(ShortMessage) override {}
    void SendTimedMessage(ShortMessage message, Clock::time_point due) override {
        if ((StatusOf(message) & 0xF0) == 0x90) {
            noteOnDue.push_back(due);
        }
    }
    std::vector<Clock::time_point> noteOnDue; // the play thread's until Finished
};

// When each step of a play went out and when its note-ons were due.
struct Played {
    Clock::time_point start; // Play's mark
    std::vector<Clock::time_point> sent;
    std::vector<Clock::time_point> noteOnDue;
};

struct Figures {
    std::vector<double> latenessMs; // against the grid, as restarted
    int restarts = 0;
    double restartedMs = 0; // the grid's shift by all restarts
    double lastMs = 0;      // the last step against the grid as restarted
};

Played PlayClick(int steps, int tempo, const TransportOptions& options) {
    Song song;
    for (int s = 0; s < steps; s += 2) {
        song.NoteGrid[0][s] = StartCell(60);
        song.InstGrid[0][s] = 167; // Claves
    }
    song.NoteGrid[0][steps - 1] = StartCell(60);
    song.InstGrid[0][steps - 1] = 167;

    PlayStartClock clock;
    DueSink sink;
    Played played;
    played.sent.reserve(static_cast<std::size_t>(steps));
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    TransportCallbacks callbacks;
    callbacks.StepSent = [&](int) { played.sent.push_back(Clock::now()); };
    callbacks.Finished = [&](const DrumStates&) {
        std::lock_guard lock(mutex);
        finished = true;
        done.notify_all();
    };
    Transport transport(sink, clock, std::move(callbacks), options);
    transport.SetTempo(tempo);
    transport.Play(song, {}, 0, {});
    {
        std::unique_lock lock(mutex);
        done.wait(lock, [&] { return finished; });
    }
    played.start = clock.start;
    played.noteOnDue = std::move(sink.noteOnDue);
    return played;
}

Figures DriftOf(const Played& played, int tempo) {
    const double stepMs = MsDouble(StepLength(tempo)).count();
    Figures f;
    double shift = 0;
    for (std::size_t k = 0; k < played.sent.size(); ++k) {
        const double late =
            MsDouble(played.sent[k] - played.start).count() - static_cast<double>(k + 1) * stepMs;
        // A step sent a whole step late or more starts the grid again from its send.
        if (late - shift >= stepMs) {
            ++f.restarts;
            shift = late;
        }
        f.latenessMs.push_back(late - shift);
        f.lastMs = late - shift;
    }
    f.restartedMs = shift;
    return f;
}

// The span from the first step to the last, as sent and as due, against its exact length.
void ReportExactTempo(int steps) {
    for (const int tempo : {100, 97, 137}) {
        const Played played = PlayClick(steps, tempo, TransportOptions{});
        const double exactMs = (steps - 1) * 15000.0 / tempo; // worked out apart from the program
        const double sentMs = MsDouble(played.sent.back() - played.sent.front()).count();
        const double dueMs = MsDouble(played.noteOnDue.back() - played.noteOnDue.front()).count();
        std::printf("tempo %d BPM, %d steps: span first to last step: exact %.3f ms, sent %.3f "
                    "(%+.3f ms, heard at %.2f BPM), due %.3f (%+.3f ms)\n",
                    tempo, steps, exactMs, sentMs, sentMs - exactMs, (steps - 1) * 15000.0 / sentMs,
                    dueMs, dueMs - exactMs);
        std::fflush(stdout);
    }
}

double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const auto index =
        static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

// Two processes that spin until they are ended.
std::vector<pid_t> StartBusyProcesses(int count) {
    std::vector<pid_t> children;
    for (int i = 0; i < count; ++i) {
        const pid_t child = fork();
        if (child == 0) {
            volatile unsigned long spin = 0;
            for (;;) {
                spin = spin + 1;
            }
        }
        children.push_back(child);
    }
    return children;
}

void EndProcesses(const std::vector<pid_t>& children) {
    for (const pid_t child : children) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
}

} // namespace
} // namespace tolvane

int main(int argc, char** argv) {
    int steps = 1000;
    int tempo = 300;
    std::string only;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--steps") == 0) {
            steps = std::clamp(std::atoi(argv[i + 1]), 2, tolvane::StepCount);
        } else if (std::strcmp(argv[i], "--tempo") == 0) {
            tempo = std::atoi(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--only") == 0) {
            only = argv[i + 1];
        }
    }
    if (only.empty() || ("," + only + ",").find(",tempo,") != std::string::npos) {
        tolvane::ReportExactTempo(std::min(steps, 200));
    }
    std::printf("click song: %d steps at %d beats per minute (%.3f ms a step)\n", steps, tempo,
                tolvane::MsDouble(tolvane::StepLength(tempo)).count());
    const tolvane::TransportOptions standard;
    const tolvane::TransportOptions noRealTime{true, true, false};
    const struct {
        const char* key;
        const char* name;
        int busy;
        tolvane::TransportOptions options;
    } runs[] = {
        {"idle", "idle", 0, standard},
        {"busy", "2 CPU-bound processes", 2, standard},
        {"idle-nort", "idle, no real-time priority", 0, noRealTime},
        {"busy-nort", "2 CPU-bound processes, no real-time priority", 2, noRealTime},
    };
    for (const auto& run : runs) {
        if (!only.empty() &&
            ("," + only + ",").find(std::string(",") + run.key + ",") == std::string::npos) {
            continue;
        }
        const std::vector<pid_t> busy = tolvane::StartBusyProcesses(run.busy);
        const tolvane::Figures f =
            tolvane::DriftOf(tolvane::PlayClick(steps, tempo, run.options), tempo);
        tolvane::EndProcesses(busy);
        std::printf("drift %-46s last step %7.3f ms  median %6.3f  p99 %6.3f  restarts %d (%.1f "
                    "ms)\n",
                    run.name, f.lastMs, tolvane::Percentile(f.latenessMs, 0.5),
                    tolvane::Percentile(f.latenessMs, 0.99), f.restarts, f.restartedMs);
        std::fflush(stdout);
    }
}
