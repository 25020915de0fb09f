#include "playback/transport.h"

#include "midi/channel_sender.h"
#include "playback/metronome.h"
#include "playback/step_grid.h"
#include "playback/step_sequencer.h"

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
            attr.sched_runtime = 100 * 1000; // ns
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
    std::shared_ptr<const Song> song;
    TrackSet hidden;
    int startStep = 0;
    DrumStates drum{};
    bool countIn = false;
    PlayClock::TimePoint start; // when Play was pressed
};

Transport::Transport(ShortMessageSink& sink, PlayClock& clock, TransportCallbacks callbacks,
                     TransportOptions options)
    : sink_(sink), clock_(clock), callbacks_(std::move(callbacks)), options_(options) {}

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
    // A mix handed over too late for the last play is no part of this one, which starts from
    // the song's.
    mixHandOver_.Take();
    songHandOver_.Take();
    setUpElsewhere_.store(0);

    auto session = std::make_unique<Session>();
    session->song = std::make_shared<const Song>(song);
    session->hidden = hidden;
    session->startStep = startStep;
    session->drum = drum;
    session->countIn = countIn_.load();
    SetSwing(song.Swing);
    session->start = clock_.Now();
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
        tempo_.store(tempo);
    }
    wake_.notify_all();
}

void Transport::SetSwing(int swing) {
    {
        std::lock_guard lock(mutex_);
        swing_.store(swing);
    }
    wake_.notify_all();
}

void Transport::SetClicks(const ClickOptions& clicks) {
    metronome_.store(clicks.Metronome);
    countIn_.store(clicks.CountIn);
}

void Transport::SetMix(const SongMix& mix) {
    {
        // Under the wait's mutex, so that the hand-over cannot fall between the play thread's look
        // at it and its going to sleep.
        std::lock_guard lock(mutex_);
        mixHandOver_.Publish(mix);
    }
    wake_.notify_all();
}

void Transport::SetSong(std::shared_ptr<const Song> song, const TrackSet& hidden) {
    {
        std::lock_guard lock(mutex_); // as SetMix
        songHandOver_.Publish({std::move(song), hidden});
    }
    wake_.notify_all();
}

void Transport::TakeSong(StepSequencer& sequencer, ChannelSender& sender) {
    if (std::optional<SongChange> change = songHandOver_.Take()) {
        sender.Due = clock_.Now();
        sequencer.SetSong(*change->Notes, change->Hidden);
        swing_.store(change->Notes->Swing); // an undo of the swing, say
        playing_ = std::move(change->Notes);
    }
}

SongMix Transport::PlayedMix() const {
    std::lock_guard lock(playedMutex_);
    return playedMix_;
}

void Transport::TakeMix(StepSequencer& sequencer, ChannelSender& sender) {
    if (const std::optional<SongMix> mix = mixHandOver_.Take()) {
        sender.Due = clock_.Now();
        sequencer.SetMix(*mix);
    }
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

std::optional<Transport::DueStep> Transport::WaitForStep(const StepGrid& grid, int step,
                                                         StepSequencer& sequencer,
                                                         ChannelSender& sender) {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (shutdown_.load()) {
            return std::nullopt;
        }
        if (mixHandOver_.Pending() || songHandOver_.Pending()) {
            lock.unlock();
            TakeMix(sequencer, sender);
            TakeSong(sequencer, sender);
            lock.lock();
            continue;
        }
        // Read afresh at every wake-up: a new tempo applies to the step being waited for.
        const int tempo = tempo_.load();
        const PlayClock::TimePoint due = grid.NextDue(tempo);
        const std::chrono::nanoseconds late(
            SwingDelay(step, swing_.load(), tolvane::StepLength(tempo).count()));
        if (clock_.Now() >= due + late) {
            return DueStep{due, tempo, late};
        }
        clock_.WaitUntil(lock, wake_, due + late);
    }
}

void Transport::Run(const Session& session) {
    playThreadId_.store(std::this_thread::get_id());
    TuneThreadForTiming(options_);
    // Program set-ups change the percussion state, so play has a sender of its own; the window's
    // sender may be used on the window's thread at the same time.
    ChannelSender sender(sink_);
    sender.Drum = session.drum;
    playing_ = session.song;
    StepSequencer sequencer(*playing_, session.hidden, sender);
    sequencer.Start(session.startStep);
    StepGrid grid(session.start);
    Metronome clicks(sink_);

    const std::optional<StepsEnd> countInEnd =
        session.countIn ? CountIn(sequencer, sender, grid, clicks) : std::nullopt;
    const StepsEnd end = countInEnd ? *countInEnd : SendSteps(sequencer, sender, grid, clicks);
    const bool cut = !end.Cause || !FinalWait(end, sequencer, sender, grid);
    sequencer.SendEndOfPlay();
    clicks.SendEnd(sender.Due.value_or(clock_.Now()));
    {
        std::lock_guard lock(playedMutex_);
        playedMix_ = sequencer.Mix();
    }
    playing_.reset();
    if (cut) {
        return; // Shutdown sets Idle once this thread has been joined.
    }
    state_.store(TransportState::Idle);
    if (callbacks_.Finished && !shutdown_.load()) {
        callbacks_.Finished(sender.Drum);
    }
}

std::optional<Transport::StepsEnd> Transport::CountIn(StepSequencer& sequencer,
                                                      ChannelSender& sender, StepGrid& grid,
                                                      Metronome& clicks) {
    constexpr int Straight = 0; // an even step: the count-in keeps to the grid
    for (int step = 0; step < StepsPerBar; ++step) {
        const std::optional<DueStep> due = WaitForStep(grid, Straight, sequencer, sender);
        if (!due) {
            return StepsEnd{};
        }
        grid.StepSent(due->Tempo, clock_.Now());
        sender.Due = due->Due;
        clicks.SendStep(step, true, due->Due);
        if (state_.load() != TransportState::Playing) {
            return StepsEnd{StopCause::User, false};
        }
    }
    return std::nullopt;
}

int Transport::StepAwaited(const StepSequencer& sequencer, const LoopPass& pass) const {
    if (!pass.RestartDue) {
        return sequencer.PlayStep();
    }
    const std::optional<LoopRange> loop = Loop();
    return loop ? loop->From : sequencer.PlayStep() + 1;
}

Transport::StepsEnd Transport::SendSteps(StepSequencer& sequencer, ChannelSender& sender,
                                         StepGrid& grid, Metronome& clicks) {
    LoopPass pass;
    for (;;) {
        const std::optional<DueStep> due =
            WaitForStep(grid, StepAwaited(sequencer, pass), sequencer, sender);
        if (!due) {
            return {};
        }
        // A swung step counts as late only by what it came after its swung time.
        grid.StepSent(due->Tempo, clock_.Now() - due->Late);
        // The step's messages (and the note-offs of a loop's wrap) carry its place on the grid,
        // with its swing.
        sender.Due = due->Due + due->Late;
        if (std::exchange(pass.RestartDue, false)) {
            if (const std::optional<LoopRange> loop = Loop()) {
                sequencer.Restart(loop->From);
                ++pass.Count;
            } else if (sequencer.Advance()) {
                // The loop was taken away after the range's last step, which was the song's last:
                // the step time just waited out was the final wait.
                return {EndBySongEnd(), true};
            }
        }
        sequencer.SetUpAgain(TrackSet(setUpElsewhere_.exchange(0)));
        const int step = sequencer.SendStep();
        clicks.SendStep(step, metronome_.load(), *sender.Due);
        if (callbacks_.StepSent && !shutdown_.load()) {
            callbacks_.StepSent(step);
        }
        if (const std::optional<StopCause> cause = AfterStep(step, sequencer, pass)) {
            return {cause, false};
        }
    }
}

std::optional<StopCause> Transport::AfterStep(int step, StepSequencer& sequencer, LoopPass& pass) {
    const std::optional<LoopRange> loop = Loop();
    const bool rangeEnd = loop && step == loop->To;
    if (rangeEnd && loop->Passes > 0 && pass.Count >= loop->Passes) {
        // The last pass is over: play ends as at the song's end, its final wait that of the step
        // after the range.
        sequencer.Advance();
        return EndBySongEnd();
    }
    if (rangeEnd) {
        pass.RestartDue = true;
    } else {
        const bool inRange = loop && step >= loop->From && step < loop->To;
        if (sequencer.Advance() && !inRange) {
            return EndBySongEnd();
        }
    }
    if (state_.load() != TransportState::Playing) {
        return StopCause::User;
    }
    return std::nullopt;
}

bool Transport::FinalWait(const StepsEnd& end, StepSequencer& sequencer, ChannelSender& sender,
                          const StepGrid& grid) {
    if (callbacks_.Stopped && !shutdown_.load()) {
        callbacks_.Stopped(*end.Cause);
    }
    // The notes of the last step sound for one step before they are ended.
    if (!end.FinalWaitDone) {
        const std::optional<DueStep> due =
            WaitForStep(grid, sequencer.PlayStep(), sequencer, sender);
        if (!due) {
            return false;
        }
        sender.Due = due->Due + due->Late;
    }
    return true;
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
