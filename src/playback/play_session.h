#pragma once

#include "midi/channel_sender.h"
#include "playback/play_clock.h"
#include "playback/transport.h"
#include "song/song.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tolvane {

// The window's play, from the Play click until the end-of-play redraw: whether play is on (from
// the Play click until Stop, the time the editing controls stay locked), whether it is still in
// progress (until the final note-offs have gone out), the transport that sends the steps, and the
// percussion state that play takes from the window's sender and hands back at the end. A track the
// window set up itself after Stop keeps the window's state.
//
// The transport reports on its own thread; `post` carries each report to the window's thread, and
// the events run there.
class PlaySession {
public:
    struct Events {
        std::function<void(int playStep)> StepSent; // the cursor belongs at this step
        std::function<void()> SongEndReached;       // play stopped by itself: show Stop, unlock
        std::function<void()> Finished;             // the note-offs went out: redraw, board free
    };
    // Runs a task on the window's thread, in the order the tasks were posted.
    using Post = std::function<void(std::function<void()> task)>;

    PlaySession(ShortMessageSink& sink, PlayClock& clock, ChannelSender& windowSender, Post post,
                Events events);
    ~PlaySession();

    PlaySession(const PlaySession&) = delete;
    PlaySession& operator=(const PlaySession&) = delete;

    // From the Play click until Stop (or the end of the song): the controls are locked.
    bool Playing() const { return playing_; }
    // From the Play click until the end of play's note-offs, also while play finishes after Stop.
    bool InProgress() const { return inProgress_; }

    // The Play click. Refused, returning false, while play is under way or finishing.
    bool Start(const Song& song, const TrackSet& hidden, int startStep);

    // The Stop click: the step being waited for is still sent, then play finishes.
    void Stop();

    void SetTempo(int tempo) { transport_->SetTempo(tempo); }

    // The mix from now on, for the play in progress (Transport::SetMix).
    void SetMix(const SongMix& mix) { transport_->SetMix(mix); }
    // The mix the last play applied last; meaningful once it has finished.
    SongMix PlayedMix() const { return transport_->PlayedMix(); }

    // Whether play follows the changes of the song made during play (SongChanged); off, play keeps
    // the song it started with.
    void FollowChanges(bool follow) { followChanges_ = follow; }
    bool FollowsChanges() const { return followChanges_; }
    // The song or the hidden set changed: while play is in progress and follows the changes, the
    // play thread takes a copy of both before the next step (Transport::SetSong).
    //
    // The window's own instrument set-ups during play (an instrument chosen, a track selected, an
    // undo) change the program of a channel play uses: play learns of them here and after each
    // step, and sets up the track's instrument again before its next note.
    void SongChanged(const Song& song, const TrackSet& hidden);
    // The swing of the play in progress from now on (Transport::SetSwing).
    void SetSwing(int swing) { transport_->SetSwing(swing); }
    // The metronome from the next step on, the count-in from the next Start.
    void SetClicks(const ClickOptions& clicks) { transport_->SetClicks(clicks); }

    // The range play repeats, or none; for the next Start, or at once during play.
    void SetLoop(std::optional<LoopRange> loop) { transport_->SetLoop(loop); }

    // Another listener to the same events, run after those given at construction.
    void Watch(Events events) { events_.push_back(std::move(events)); }

    // Ends play at once for quitting: what sounds is switched off and no event runs any more.
    void Shutdown();

    const Transport& Player() const { return *transport_; }

private:
    void NoticeWindowSetUps();
    void OnStopped(StopCause cause);
    void OnFinished(const DrumStates& drum);
    // Runs the event `member` of the window's events, then of each watcher's.
    template <typename... Args>
    void Tell(std::function<void(Args...)> Events::*member, Args... args) const {
        for (const Events& events : events_) {
            if (events.*member) {
                (events.*member)(args...);
            }
        }
    }

    ChannelSender& windowSender_;
    Post post_;
    std::vector<Events> events_; // the window's, then the watchers'
    std::unique_ptr<Transport> transport_;
    bool playing_ = false;
    bool inProgress_ = false;
    bool shutDown_ = false;
    bool followChanges_ = false;
    std::array<unsigned, TrackCount> setUpsAtStart_{};
    std::array<unsigned, TrackCount> setUpsSeen_{}; // the window's set-ups play knows of
};

} // namespace tolvane
