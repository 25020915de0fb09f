// Timing of live play: plays a song into a recording sink on the real clock and prints how late
// each step's first message was against its due time, and the CPU time the play thread used.
// Runs idle and while other threads repaint without pause, as the window does while the board
// pages or a scroll bar is dragged: with the program's own DrawBoard of a full-HD board holding a
// busy song (the view moving a step per repaint, as under a dragged thumb), or with a QPainter
// stand-in of fills, lines and a translucent blit.
//
//   bench_playback [--steps N] [--tempo BPM] [--only KEY,KEY...]
//
// Keys: loop (a loop of 16 steps played 20 times); idle; d1, d2 (1 or 2 threads running DrawBoard);
// r1, r2 (1 or 2 threads of the QPainter stand-in); each also with -nort (no real-time priority),
// -slack (timer slack only) and -untuned.

#include "board/board_surface.h"
#include "board/row_labels.h"
#include "board/view_model.h"
#include "busy_board.h"
#include "playback/play_clock.h"
#include "playback/tempo.h"
#include "playback/transport.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tolvane {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

double CpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

// The real clock, noting the first time it was asked: Play's mark, from which the grid counts.
class MarkingClock : public SteadyPlayClock {
public:
    TimePoint Now() override {
        const TimePoint now = SteadyPlayClock::Now();
        if (playMark == TimePoint{}) {
            playMark = now;
        }
        return now;
    }
    TimePoint playMark{};
};

// Notes when the first message of each step arrives.
class StampingSink : public ShortMessageSink {
public:
    void SendShortMessage(ShortMessage) override {
        if (!stepStarted) {
            stepStarted = true;
            firstOfStep = Clock::now();
        }
    }
    bool stepStarted = false; // the play thread's alone
    Clock::time_point firstOfStep;
};

// The window repainting the board: DrawBoard of a maximized full-HD window's board over a busy
// song, the view one step further each time, with the insertion marker and part of the time a
// selection in view, switching between hatched and blended overlays now and then.
void DrawBoardContinuously(std::atomic<bool>& running, std::atomic<long>& frames) {
    ViewModel view = ViewOf(FullHdBoard);
    const Song song = BusySong(view);
    const std::vector<bool> rowIsSharp = RowLabels{}.FillSideBar(view).RowIsSharp;
    BoardMarks marks;
    marks.InsertPos = 0;
    marks.SelStart = 200;
    marks.SelEnd = 500;
    BoardSurface surface;
    surface.Resize(view.W(), view.H());
    const int positions = LastViewStep - view.ViewLastCol() + 1;
    long frame = 0;
    while (running.load(std::memory_order_relaxed)) {
        view.HScrollChanged(view.HScrollBias() + static_cast<int>(frame % positions));
        surface.DrawBoard(song, view, rowIsSharp, marks, (frame / 64) % 2 == 1);
        ++frame;
        frames.fetch_add(1, std::memory_order_relaxed);
    }
}

// A stand-in for the window repainting the board: fills, grid lines, cells and a blit of a
// 1600 x 1024 image, over and over.
void RepaintWithPainter(std::atomic<bool>& running, std::atomic<long>& frames) {
    QImage board(1600, 1024, QImage::Format_ARGB32_Premultiplied);
    QImage back(1600, 1024, QImage::Format_ARGB32_Premultiplied);
    back.fill(QColor(40, 40, 40));
    int shift = 0;
    while (running.load(std::memory_order_relaxed)) {
        QPainter painter(&board);
        painter.fillRect(board.rect(), QColor(0, 0, 0));
        painter.setPen(QColor(60, 60, 60));
        for (int x = 0; x < board.width(); x += 16) {
            painter.drawLine(x, 0, x, board.height());
        }
        for (int y = 0; y < board.height(); y += 16) {
            painter.drawLine(0, y, board.width(), y);
        }
        for (int i = 0; i < 600; ++i) {
            const int x = ((i * 37 + shift) % 100) * 16;
            const int y = ((i * 11) % 64) * 16;
            painter.fillRect(x, y, 16 * (1 + i % 5), 16, QColor::fromHsv((i * 40) % 360, 200, 220));
        }
        painter.setOpacity(0.4);
        painter.drawImage(0, 0, back);
        painter.end();
        ++shift;
        frames.fetch_add(1, std::memory_order_relaxed);
    }
}

struct Figures {
    std::vector<double> latenessMs;
    double playSeconds = 0;
    double threadCpuSeconds = 0;
    double processCpuSeconds = 0;
    long frames = 0;
};

enum class Load { Board, Painter };

Figures PlayOnce(int steps, int tempo, int repaintThreads, Load loadKind,
                 const TransportOptions& options) {
    // Every track changes note at every step: 16 messages a step.
    Song song;
    for (int t = 0; t < TrackCount; ++t) {
        for (int s = 0; s < steps; ++s) {
            song.NoteGrid[t][s] = StartCell(40 + t * 4 + s % 3);
            song.InstGrid[t][s] = static_cast<std::int16_t>(t * 8);
        }
    }

    MarkingClock clock;
    StampingSink sink;
    Figures figures;
    double cpuAtStart = 0;
    Clock::time_point wallAtStart;
    const std::chrono::nanoseconds stepTime = StepLength(tempo);
    std::mutex mutex;
    std::condition_variable finishedChanged;
    bool finished = false;

    TransportCallbacks callbacks;
    // Steps are due on the grid from Play; a step a whole step late or more starts it again.
    Clock::time_point due;
    callbacks.StepSent = [&](int step) {
        if (step == 0) {
            due = clock.playMark;
            cpuAtStart = CpuSeconds(RUSAGE_THREAD);
            wallAtStart = Clock::now();
        }
        due += stepTime;
        const auto late = sink.firstOfStep - due;
        if (late >= stepTime) {
            due = sink.firstOfStep;
        }
        figures.latenessMs.push_back(
            std::chrono::duration<double, std::milli>(sink.firstOfStep - due).count());
        sink.stepStarted = false;
    };
    callbacks.Finished = [&](const DrumStates&) {
        figures.threadCpuSeconds = CpuSeconds(RUSAGE_THREAD) - cpuAtStart;
        figures.playSeconds = std::chrono::duration<double>(Clock::now() - wallAtStart).count();
        std::lock_guard lock(mutex);
        finished = true;
        finishedChanged.notify_all();
    };
    Transport transport(sink, clock, std::move(callbacks), options);
    transport.SetTempo(tempo);

    std::atomic<bool> running{true};
    std::atomic<long> frames{0};
    std::vector<std::thread> load;
    for (int i = 0; i < repaintThreads; ++i) {
        load.emplace_back(loadKind == Load::Board ? DrawBoardContinuously : RepaintWithPainter,
                          std::ref(running), std::ref(frames));
    }
    const double processCpuBefore = CpuSeconds(RUSAGE_SELF);
    transport.Play(song, {}, 0, {});
    {
        std::unique_lock lock(mutex);
        finishedChanged.wait(lock, [&] { return finished; });
    }
    figures.processCpuSeconds = CpuSeconds(RUSAGE_SELF) - processCpuBefore;
    running.store(false);
    for (std::thread& thread : load) {
        thread.join();
    }
    figures.frames = frames.load();
    return figures;
}

double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const auto index =
        static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

void Report(const char* name, const Figures& f) {
    const double cpuPerMinute = f.threadCpuSeconds / f.playSeconds * 60.0;
    std::printf("%-38s steps %4zu  lateness ms: median %6.3f  p99 %6.3f  max %6.3f  min %6.3f\n",
                name, f.latenessMs.size(), Percentile(f.latenessMs, 0.5),
                Percentile(f.latenessMs, 0.99), Percentile(f.latenessMs, 1.0),
                Percentile(f.latenessMs, 0.0));
    std::printf("%-38s play thread CPU %.4f s in %.1f s = %.3f s per minute (%.3f%% of a core)", "",
                f.threadCpuSeconds, f.playSeconds, cpuPerMinute, cpuPerMinute / 60.0 * 100.0);
    if (f.frames > 0) {
        std::printf("; %ld repaints, %.0f a second", f.frames,
                    static_cast<double>(f.frames) / f.playSeconds);
    } else {
        std::printf("; whole process %.4f s", f.processCpuSeconds);
    }
    std::printf("\n");
    std::fflush(stdout);
}

// A loop of `steps` steps played `passes` times: how late each step's first message is against
// its place on the grid counted from Play, so that a drift across the passes would show as a
// growing lateness from pass to pass.
void ReportLoopDrift(int steps, int passes, int tempo) {
    Song song;
    for (int s = 0; s < steps; ++s) {
        song.NoteGrid[0][s] = StartCell(40 + s % 3);
    }
    MarkingClock clock;
    StampingSink sink;
    std::vector<double> lateness;
    std::mutex mutex;
    std::condition_variable finishedChanged;
    bool finished = false;
    TransportCallbacks callbacks;
    callbacks.StepSent = [&](int) {
        const auto due =
            clock.playMark + LengthOfSteps(static_cast<long long>(lateness.size()) + 1, tempo);
        lateness.push_back(
            std::chrono::duration<double, std::milli>(sink.firstOfStep - due).count());
        sink.stepStarted = false;
    };
    callbacks.Finished = [&](const DrumStates&) {
        std::lock_guard lock(mutex);
        finished = true;
        finishedChanged.notify_all();
    };
    Transport transport(sink, clock, std::move(callbacks));
    transport.SetTempo(tempo);
    transport.SetLoop(LoopRange{0, steps - 1, passes});
    transport.Play(song, {}, 0, {});
    {
        std::unique_lock lock(mutex);
        finishedChanged.wait(lock, [&] { return finished; });
    }
    auto pass = [&](int k) {
        return std::vector<double>(lateness.begin() + (k - 1) * steps,
                                   lateness.begin() + k * steps);
    };
    std::printf("loop drift, %d steps x %d passes: lateness ms against the grid from Play: "
                "pass 1 median %.3f max %.3f, pass %d median %.3f max %.3f\n",
                steps, passes, Percentile(pass(1), 0.5), Percentile(pass(1), 1.0), passes,
                Percentile(pass(passes), 0.5), Percentile(pass(passes), 1.0));
    std::fflush(stdout);
}

} // namespace
} // namespace tolvane

int main(int argc, char** argv) {
    int steps = 400;
    int tempo = 300;
    std::string only;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--steps") == 0) {
            steps = std::clamp(std::atoi(argv[i + 1]), 1, tolvane::StepCount);
        } else if (std::strcmp(argv[i], "--tempo") == 0) {
            tempo = std::atoi(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--only") == 0) {
            only = argv[i + 1];
        }
    }
    std::printf("%d steps at %d beats per minute (%.3f ms a step), %u hardware threads\n", steps,
                tempo,
                std::chrono::duration<double, std::milli>(tolvane::StepLength(tempo)).count(),
                std::thread::hardware_concurrency());
    using tolvane::TransportOptions;
    const TransportOptions standard;
    const TransportOptions noRealTime{true, true, false};
    const TransportOptions slackOnly{true, false, false};
    const TransportOptions untuned{false, false, false};
    using tolvane::Load;
    const struct {
        const char* key;
        const char* name;
        int repaintThreads;
        Load load;
        TransportOptions options;
        bool byDefault;
    } runs[] = {
        {"idle", "idle", 0, Load::Board, standard, true},
        {"d1", "1 thread drawing the board", 1, Load::Board, standard, true},
        {"d2", "2 threads drawing the board", 2, Load::Board, standard, true},
        {"r1", "1 thread painting", 1, Load::Painter, standard, false},
        {"r2", "2 threads painting", 2, Load::Painter, standard, false},
        {"idle-nort", "idle, no real-time", 0, Load::Board, noRealTime, true},
        {"d1-nort", "1 drawing the board, no real-time", 1, Load::Board, noRealTime, true},
        {"d2-nort", "2 drawing the board, no real-time", 2, Load::Board, noRealTime, true},
        {"r1-nort", "1 painting, no real-time", 1, Load::Painter, noRealTime, false},
        {"r2-nort", "2 painting, no real-time", 2, Load::Painter, noRealTime, false},
        {"idle-slack", "idle, timer slack only", 0, Load::Board, slackOnly, false},
        {"d1-slack", "1 drawing the board, timer slack only", 1, Load::Board, slackOnly, false},
        {"d2-slack", "2 drawing the board, timer slack only", 2, Load::Board, slackOnly, false},
        {"idle-untuned", "idle, untuned", 0, Load::Board, untuned, false},
        {"d1-untuned", "1 drawing the board, untuned", 1, Load::Board, untuned, false},
        {"d2-untuned", "2 drawing the board, untuned", 2, Load::Board, untuned, false},
    };
    if (only.empty() || ("," + only + ",").find(",loop,") != std::string::npos) {
        tolvane::ReportLoopDrift(16, 20, tempo);
    }
    for (const auto& run : runs) {
        const bool chosen =
            only.empty()
                ? run.byDefault
                : ("," + only + ",").find(std::string(",") + run.key + ",") != std::string::npos;
        if (chosen) {
            tolvane::Report(run.name, tolvane::PlayOnce(steps, tempo, run.repaintThreads, run.load,
                                                        run.options));
        }
    }
    return 0;
}
