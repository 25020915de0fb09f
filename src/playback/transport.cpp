#include "playback/transport.h"

#include "midi/channel_sender.h"
#include "playback/step_sequencer.h"
#include "playback/tempo.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace tolvane {

namespace {

#ifdef __linux__
// The kernel's struct sched_attr, which the C library does not declare.
struct SchedAttr {
    std::uint32_t size;
    std::uint32_t sched_policy;
    std::uint64_t sched_flags;
    std::int32_t sched_nice;
    std::uint32_t sched_priority;
    std::uint64_t sched_runtime;
    std::uint64_t sched_deadline;
    std::uint64_t sched_period;
    std::uint32_t sched_util_min;
    std::uint32_t sched_util_max;
};
#endif

void TuneThreadForTiming(const TransportOptions& options) {
#ifdef __linux__
    if (options.TightTimerSlack) {
        prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    }
    if (options.ShortSchedulerSlice) {
        SchedAttr attr{};
        if (syscall(SYS_sched_getattr, 0, &attr, sizeof attr, 0U) == 0 &&
            attr.sched_policy == SCHED_OTHER) {
            attr.sched_runtime = 100'000; // ns
            syscall(SYS_sched_setattr, 0, &attr, 0U);
        }
    }
    if (options.RealTimePriority) {
        sched_param param{};
        param.sched_priority = sched_get_priority_min(SCHED_RR);
        pthread_setschedparam(pthread_self(), SCHED_RR, &param);
    }
#else
    (void)options;
#endif
}

} // namespace

struct Transport::Session {
    Song song;
    TrackSet hidden;
    int startStep = 0;
    DrumStates drum{};
    PlayClock::TimePoint mark; // when Play was pressed
};

Transport::Transport(ShortMessageSink& sink, PlayClock& clock, TransportCallbacks callbacks,
                     TransportOptions options)
    : sink_(sink), clock_(clock), callbacks_(std::move(callbacks)), options_(options),
      stepMs_(StepMsForTempo(DefaultTempo)) {}

Transport::~Transport() {
    Shutdown();
}

bool Transport::Play(const Song& song, const TrackSet& hidden, int startStep,
                     const DrumStates& drum) {
    if (OnPlayThread()) {
        return false;
    }
    std::lock_guard control(controlMutex_);
    if (state_.load() != TransportState::Idle) {
        return false;
    }
    // A thread that has sent its note-offs may still be returning from Finished.
    JoinThread();

    auto session = std::make_unique<Session>();
    session->song = song;
    session->hidden = hidden;
    session->startStep = startStep;
    session->drum = drum;
    session->mark = clock_.Now();
    state_.store(TransportState::Playing);
    thread_ = std::thread([this, s = std::move(session)] { Run(*s); });
    return true;
}

void Transport::Stop() {
    TransportState expected = TransportState::Playing;
    state_.compare_exchange_strong(expected, TransportState::Finishing);
}

void Transport::SetTempo(int tempo) {
    {
        std::lock_guard lock(mutex_);
        stepMs_.store(StepMsForTempo(tempo));
    }
    wake_.notify_all();
}

void Transport::Shutdown() {
    if (OnPlayThread()) {
        return;
    }
    std::lock_guard control(controlMutex_);
    {
        std::lock_guard lock(mutex_);
        shutdown_.store(true);
    }
    wake_.notify_all();
    JoinThread();
    shutdown_.store(false);
    state_.store(TransportState::Idle);
}

void Transport::JoinThread() {
    if (thread_.joinable()) {
        thread_.join();
    }
    playThreadId_.store(std::thread::id{});
}

std::optional<PlayClock::TimePoint> Transport::WaitForStep(PlayClock::TimePoint mark) {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (shutdown_.load()) {
            return std::nullopt;
        }
        const auto deadline = mark + std::chrono::milliseconds(stepMs_.load());
        if (clock_.Now() >= deadline) {
            return deadline;
        }
        clock_.WaitUntil(lock, wake_, deadline);
    }
}

PlayClock::TimePoint Transport::NextMark(PlayClock::TimePoint mark, PlayClock::TimePoint due) {
    const PlayClock::TimePoint sent = clock_.Now();
    // Steps keep to the song's grid: a wake-up a little late does not delay the steps after it.
    // A step sent a whole step late or more (the machine stalled) starts the grid again from
    // its send, so that missed steps are never caught up in a burst.
    if (sent - due >= due - mark) {
        return sent;
    }
    return due;
}

void Transport::Run(const Session& session) {
    playThreadId_.store(std::this_thread::get_id());
    TuneThreadForTiming(options_);
    // Program set-ups change the percussion state, so play has a sender of its own; the window's
    // sender may be used on the window's thread at the same time.
    ChannelSender sender(sink_);
    sender.Drum = session.drum;
    StepSequencer sequencer(session.song, session.hidden, sender);
    sequencer.Start(session.startStep);

    PlayClock::TimePoint mark = session.mark;
    std::optional<StopCause> cause;
    bool cut = false;
    bool restartDue = false;    // the loop range's last step was sent: its first comes next
    bool finalWaitDone = false; // play ended when the step after the range was due
    int passes = 1;
    while (!cause) {
        const std::optional<PlayClock::TimePoint> due = WaitForStep(mark);
        if (!due) {
            cut = true;
            break;
        }
        mark = NextMark(mark, *due);
        // The step's messages (and the note-offs of a loop's wrap) carry its place on the grid.
        sender.Due = *due;
        if (std::exchange(restartDue, false)) {
            if (const std::optional<LoopRange> loop = Loop()) {
                sequencer.Restart(loop->From);
                ++passes;
            } else if (sequencer.Advance()) {
                // The loop was taken away after the range's last step, which was the song's last:
                // the step time just waited out was the final wait.
                cause = EndBySongEnd();
                finalWaitDone = true;
                break;
            }
        }
        const int step = sequencer.SendStep();
        if (callbacks_.StepSent && !shutdown_.load()) {
            callbacks_.StepSent(step);
        }
        const std::optional<LoopRange> loop = Loop();
        const bool rangeEnd = loop && step == loop->To;
        if (rangeEnd && loop->Passes > 0 && passes >= loop->Passes) {
            cause = EndBySongEnd(); // the last pass is over: play ends as at the song's end
        } else if (rangeEnd) {
            restartDue = true;
        } else {
            const bool inRange = loop && step >= loop->From && step < loop->To;
            if (sequencer.Advance() && !inRange) {
                cause = EndBySongEnd();
            }
        }
        if (!cause && state_.load() != TransportState::Playing) {
            cause = StopCause::User;
        }
    }
    if (!cut) {
        if (callbacks_.Stopped && !shutdown_.load()) {
            callbacks_.Stopped(*cause);
        }
        // The notes of the last step sound for one step before they are ended.
        if (!finalWaitDone) {
            const std::optional<PlayClock::TimePoint> end = WaitForStep(mark);
            cut = !end.has_value();
            if (end) {
                sender.Due = *end;
            }
        }
    }
    sequencer.SendEndOfPlay();
    if (cut) {
        return; // Shutdown sets Idle once this thread has been joined.
    }
    state_.store(TransportState::Idle);
    if (callbacks_.Finished && !shutdown_.load()) {
        callbacks_.Finished(sender.Drum);
    }
}

StopCause Transport::EndBySongEnd() {
    TransportState expected = TransportState::Playing;
    state_.compare_exchange_strong(expected, TransportState::Finishing);
    return StopCause::SongEnd;
}

void Transport::SetLoop(std::optional<LoopRange> loop) {
    if (loop &&
        (loop->From < 0 || loop->From > loop->To || loop->To > LastGridStep || loop->Passes < 0)) {
        loop.reset();
    }
    std::lock_guard lock(loopMutex_);
    loop_ = loop;
}

std::optional<LoopRange> Transport::Loop() const {
    std::lock_guard lock(loopMutex_);
    return loop_;
}

} // namespace tolvane
