#pragma once

#include "midi/channel_sender.h"
#include "song/song.h"
#include "song/track_stepper.h"

#include <array>

namespace tolvane {

// The messages of play, one step at a time, without any timing: which note-offs, instrument
// set-ups and note-ons each step sends on each track. The transport calls it at the step times;
// tests drive it directly.
//
// The song and the hidden set are read at every step, not copied: the caller keeps both alive and
// unchanged from Start until SendEndOfPlay, or until SetSong gives others. The sender is used from
// the calling thread only.
//
// The mix starts as the song's and may change during play (SetMix). A track left out by it (muted,
// or not soloed while another is) plays like a hidden one, except that it ends what it sounds at
// the next step and starts afresh when it is back; volume and pan go out as controllers 7 and 10
// on the track's channel at the start of play, when not at their defaults, and at once when they
// change.
class StepSequencer {
public:
    StepSequencer(const Song& song, const TrackSet& hidden, ChannelSender& sender);

    // Begins a play at `startStep` (held inside the grid): every track forgets its last cell and
    // instrument and takes its percussion state from the sender, the volume and pan of each track
    // not at its default go out, and SongEnd is found over the tracks that the hidden set and the
    // mix leave in.
    void Start(int startStep);

    // The mix from here on: the volume and pan that changed go out now, mute and solo act from the
    // next step sent.
    void SetMix(const SongMix& mix);
    const SongMix& Mix() const { return mix_; }

    // The song changed during play: `song` is read from the next step sent on (the caller keeps it
    // alive and unchanged as above) and `hidden` is copied. A visible track whose cell at the step
    // sent last differs in the new song ends what it sounds now, and a note the new song holds
    // there sounds from the next step (its continuation strikes there); a track sounding what the
    // new song still holds goes on untouched, and a track newly hidden ends what it sounds. The mix
    // stays; SongEnd is found afresh.
    void SetSong(const Song& song, const TrackSet& hidden);

    // Another sender set up instruments on the channels of `tracks` (the window's auditions): the
    // next note each of them starts sets up its instrument again, the same or not.
    void SetUpAgain(const TrackSet& tracks) { setUpAgain_ |= tracks; }

    // Sends step PlayStep for the visible tracks, in track order: for each track its instrument
    // set-up, the note-off of its previous note, its note-on with the note's velocity, as far as
    // the step calls for them. A hidden track sends nothing and keeps its state; a track the mix
    // leaves out only ends a note it still sounds. Returns the step sent.
    int SendStep();

    // Moves on to the next step; true when that passes SongEnd, so play ends after the step sent.
    bool Advance();

    // The end of play: ends whatever still sounds on each visible track.
    void SendEndOfPlay();

    // A loop begins again at `startStep`: whatever sounds is ended as at the end of play, then
    // play starts afresh there as Start does, each track keeping its percussion state and the mix
    // staying as it is.
    void Restart(int startStep);

    int PlayStep() const { return playStep_; }
    int SongEnd() const { return songEnd_; }
    const TrackStepper& Track(int track) const { return tracks_[track]; }

private:
    void Begin(int startStep);
    void Send(int track, const StepEvents& events, int velocity = DefaultVelocity);

    const Song* song_;
    const TrackSet* hidden_;
    TrackSet handedHidden_; // the hidden set SetSong gave
    // The tracks whose sound a change of the song cut: a continuation at their next step strikes.
    TrackSet resume_;
    TrackSet setUpAgain_;
    int lastSent_ = -1; // the step sent last since Start or Restart, -1 before
    ChannelSender& sender_;
    SongMix mix_;
    TrackSet silenced_; // hidden, or left out by the mix
    std::array<TrackStepper, TrackCount> tracks_;
    int playStep_ = 0;
    int songEnd_ = 0;
};

} // namespace tolvane
