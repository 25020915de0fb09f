#pragma once

#include "midi/short_message.h"
#include "playback/hand_over.h"
#include "playback/metronome.h"
#include "playback/play_clock.h"
#include "playback/tempo.h"
#include "song/song.h"
#include "song/track_stepper.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace tolvane {

class ChannelSender;
class Metronome;
class StepGrid;
class StepSequencer;

enum class TransportState {
    Idle,      // no play
    Playing,   // steps are being sent
    Finishing, // stopped: the last step, the final wait and the note-offs are still to come
};

enum class StopCause {
    User,    // Stop was requested
    SongEnd, // the step SongEnd has been sent
};

using DrumStates = std::array<DrumState, TrackCount>;

// A stretch of steps that play repeats: after step To it goes on at step From again, one step time
// later, `Passes` times in all (0: until play is stopped or the loop is taken away).
struct LoopRange {
    int From = 0;
    int To = 0;
    int Passes = 0;

    bool operator==(const LoopRange&) const = default;
};

// What the play thread reports. Every callback runs on the play thread: it should only hand the
// news to the window's thread (queue it) and must not call Play, Stop or Shutdown of the
// transport that called it, nor destroy it.
struct TransportCallbacks {
    // Step `playStep` has just been sent; the play cursor belongs there.
    std::function<void(int playStep)> StepSent;
    // Play has stopped: no further step is sent. Comes once per play, before the final wait (or,
    // when the loop was taken away while the wrap was awaited at the song's end, right after
    // that step time, which was the final wait); for StopCause::SongEnd, also the end of a loop's
    // last pass, the window selects its Stop button and unlocks its controls (after a user's Stop
    // it has done so already).
    std::function<void(StopCause cause)> Stopped;
    // The note-offs have been sent and the transport is Idle again. `drum` is each track's
    // percussion state as play's instrument set-ups left it, for the window's own sender.
    std::function<void(const DrumStates& drum)> Finished;
};

// How the play thread asks the system for prompt wake-ups. Each request that the system refuses
// is left out without notice.
struct TransportOptions {
    // Linux timer slack of 1 ns instead of 50 us: the wake-up comes as close to the deadline as
    // the timer allows.
    bool TightTimerSlack = true;
    // A scheduler time slice of 0.1 ms (Linux 6.12 and later): a thread that wakes with a short
    // slice takes the processor from a busy thread of the same priority sooner.
    bool ShortSchedulerSlice = true;
    // Round-robin real-time priority, where the user may have it.
    bool RealTimePriority = true;
};

// Live play on a thread of its own, so that the window's repaints and scroll bar drags cannot
// delay a step.
//
// Steps keep to a grid (StepGrid): a step lasts exactly 15000 / tempo ms, each step is due one step
// after the previous step was due, the first one a step after Play, so late wake-ups do not add
// up. A late step is sent at once; one sent a whole step late or more (the machine stalled) starts
// the grid again from its send, so missed steps are never caught up in a burst. A tempo change
// applies already to the step being waited for. Stop lets the step being waited for be sent at its
// time, then waits one step more so that its notes sound, then ends every sounding note.
//
// Each step's messages reach the sink with the step's due time (SendTimedMessage), the end of
// play's note-offs with the final wait's, so a sink that places messages in its output stream
// (the built-in synthesizer) keeps them on the grid however late the thread woke.
//
// The sink is shared with the window's thread and must take messages from any thread. Play copies
// the song and the hidden set, so the window may change them at any time; the percussion state is
// handed over at Play and back with Finished. Changes of the song that play follows (the mix) are
// handed to the play thread without a lock (SetMix): it takes the newest in its wait, sends the
// volume and pan that changed at once, and leaves out the tracks muted from the next step on. A
// whole new song and hidden set (SetSong) are handed over the same way, as one shared snapshot:
// the play thread takes the newest in its wait, ends at once the notes the change cut and plays
// the new song from the next step sent (StepSequencer::SetSong).
//
// With a loop range, the step after the range's last one is the range's first again, due one step
// time later like any other step: at that moment every sounding note is ended and the range starts
// as a new play would (each track forgets its last cell and instrument, so the first step sets up
// its instruments again), keeping the percussion state. Steps inside the range do not end play at
// the song's end; after the last pass, or once the loop is taken away, play goes on and ends as
// usual.
//
// Swing makes each odd step of the song sound late by its share of a step (SwingDelay): play waits
// that much longer for it and its messages carry the later time, while the grid stays as it was.
// The metronome clicks on the beats of the song's steps with their messages (Metronome); a
// count-in plays one bar of clicks on the grid before the first step, which comes right after it.
class Transport {
public:
    Transport(ShortMessageSink& sink, PlayClock& clock, TransportCallbacks callbacks,
              TransportOptions options = {});
    ~Transport(); // Shutdown

    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

    // Starts playing `song` from `startStep` with the tracks in `hidden` left out, each track's
    // channel and key rules starting from `drum`. Ignored, returning false, unless Idle.
    bool Play(const Song& song, const TrackSet& hidden, int startStep, const DrumStates& drum);

    // Requests the end of play; ignored unless Playing. The transport is Finishing from here on.
    void Stop();

    // Sets the tempo in beats per minute; takes effect in the wait under way.
    void SetTempo(int tempo);

    // The mix from now on, while play is under way or finishing; a change that reaches play after
    // its final note-offs is left out (PlayedMix tells what play applied).
    void SetMix(const SongMix& mix);
    // The mix play applied last: that of the song at Play and the changes taken since. Meaningful
    // once play has finished.
    SongMix PlayedMix() const;

    // The song and the hidden set from now on, while play is under way or finishing: the notes,
    // instruments and velocities are read from the next step sent, and what the change ends ends
    // now; its mix and tempo are left to SetMix and SetTempo. The snapshot must not change any
    // more; play lets go of it at the next hand-over or at the end of play (on the play thread,
    // which then frees it when it held the last reference). A song handed over too late for the
    // play is left out.
    void SetSong(std::shared_ptr<const Song> song, const TrackSet& hidden);

    // Another sender set up instruments on the channels of `tracks` during play: play sets up each
    // track's instrument again before its next note (StepSequencer::SetUpAgain).
    void SetUpElsewhere(const TrackSet& tracks) { setUpElsewhere_.fetch_or(tracks.to_ulong()); }
    // The swing from now on, MinSwing..MaxSwing; Play starts from the song's. Takes effect in the
    // wait under way.
    void SetSwing(int swing);
    // The clicks: the metronome from the next step on, the count-in for the next Play.
    void SetClicks(const ClickOptions& clicks);

    // Sets the range that play repeats, or none; for the next play, or during play from the step
    // under way on. A range outside the grid or with From after To counts as none.
    void SetLoop(std::optional<LoopRange> loop);
    std::optional<LoopRange> Loop() const;

    // Ends play at once, without waiting for the step under way: every sounding note is ended,
    // no further callback runs, and the thread is gone when this returns. For quitting.
    void Shutdown();

    TransportState State() const { return state_.load(); }
    // The length of a step at the tempo set.
    std::chrono::nanoseconds StepLength() const { return tolvane::StepLength(tempo_.load()); }

private:
    struct Session;
    // A step whose time has come: its place on the grid and the tempo that placed it there.
    struct DueStep {
        PlayClock::TimePoint Due;
        int Tempo = DefaultTempo;
        std::chrono::nanoseconds Late{}; // the swing of the step: it is sent at Due + Late
    };
    // How the sending of steps ended: why (nothing when Shutdown cut it short), and whether the
    // final wait is over already.
    struct StepsEnd {
        std::optional<StopCause> Cause;
        bool FinalWaitDone = false;
    };
    // Where play stands in a loop range.
    struct LoopPass {
        int Count = 1;           // the pass under way
        bool RestartDue = false; // the range's last step was sent: its first comes next
    };

    void Run(const Session& session);
    // Sends the steps, each at its time, until play ends or Shutdown cuts it short.
    StepsEnd SendSteps(StepSequencer& sequencer, ChannelSender& sender, StepGrid& grid,
                       Metronome& clicks);
    // A bar of clicks before the first step; the end of play when Stop or Shutdown came in it.
    std::optional<StepsEnd> CountIn(StepSequencer& sequencer, ChannelSender& sender, StepGrid& grid,
                                    Metronome& clicks);
    // The song's step that the next step sent will be, for its swing.
    int StepAwaited(const StepSequencer& sequencer, const LoopPass& pass) const;
    // After step `step` was sent: moves on to the next step, or ends play.
    std::optional<StopCause> AfterStep(int step, StepSequencer& sequencer, LoopPass& pass);
    // Reports the end of play and waits one step more so that the last step's notes sound; false
    // when Shutdown cut the wait short.
    bool FinalWait(const StepsEnd& end, StepSequencer& sequencer, ChannelSender& sender,
                   const StepGrid& grid);
    // Waits until the next step of `grid`, the song's step `step`, is due with its swing and
    // returns it, meanwhile applying each mix handed over; nothing when Shutdown cut the wait
    // short.
    std::optional<DueStep> WaitForStep(const StepGrid& grid, int step, StepSequencer& sequencer,
                                       ChannelSender& sender);
    // Applies the mix and the song handed over, if any, at once.
    void TakeMix(StepSequencer& sequencer, ChannelSender& sender);
    void TakeSong(StepSequencer& sequencer, ChannelSender& sender);
    // Play ends after the step sent, as at the song's end: the transport is Finishing.
    StopCause EndBySongEnd();
    bool OnPlayThread() const { return std::this_thread::get_id() == playThreadId_.load(); }
    void JoinThread();

    ShortMessageSink& sink_;
    PlayClock& clock_;
    TransportCallbacks callbacks_;
    TransportOptions options_;

    // Changes that must wake a wait (tempo, shutdown) are made under this mutex, so that none
    // falls between the waiter's look at them and its going to sleep.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::atomic<int> tempo_{DefaultTempo};
    std::atomic<int> swing_{DefaultSwing};
    std::atomic<bool> metronome_{false};
    std::atomic<bool> countIn_{false};
    std::atomic<bool> shutdown_{false};

    // Stop is a change of state from Playing to Finishing; the play thread looks at it after each
    // step it sends.
    std::atomic<TransportState> state_{TransportState::Idle};

    mutable std::mutex loopMutex_;
    std::optional<LoopRange> loop_;

    HandOver<SongMix> mixHandOver_; // from the window's thread to the play thread
    struct SongChange {
        std::shared_ptr<const Song> Notes;
        TrackSet Hidden;
    };
    HandOver<SongChange> songHandOver_;   // the same way
    std::shared_ptr<const Song> playing_; // the play thread's: the song its sequencer reads
    std::atomic<unsigned long> setUpElsewhere_{0}; // a TrackSet's bits
    mutable std::mutex playedMutex_;
    SongMix playedMix_{};

    std::mutex controlMutex_; // serialises Play and Shutdown
    std::thread thread_;
    std::atomic<std::thread::id> playThreadId_{};
};

} // namespace tolvane
