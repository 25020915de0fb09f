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
// unchanged from Start until SendEndOfPlay. The sender is used from the calling thread only.
class StepSequencer {
public:
    StepSequencer(const Song& song, const TrackSet& hidden, ChannelSender& sender);

    // Begins a play at `startStep` (held inside the grid): every track forgets its last cell and
    // instrument and takes its percussion state from the sender; SongEnd is found over the
    // visible tracks.
    void Start(int startStep);

    // Sends step PlayStep for the visible tracks, in track order: for each track its instrument
    // set-up, the note-off of its previous note, its note-on, as far as the step calls for them.
    // A hidden track sends nothing and keeps its state. Returns the step sent.
    int SendStep();

    // Moves on to the next step; true when that passes SongEnd, so play ends after the step sent.
    bool Advance();

    // The end of play: ends whatever still sounds on each visible track.
    void SendEndOfPlay();

    // A loop begins again at `startStep`: whatever sounds is ended as at the end of play, then
    // play starts afresh there as Start does, each track keeping its percussion state.
    void Restart(int startStep);

    int PlayStep() const { return playStep_; }
    int SongEnd() const { return songEnd_; }
    const TrackStepper& Track(int track) const { return tracks_[track]; }

private:
    void Send(int track, const StepEvents& events);

    const Song& song_;
    const TrackSet& hidden_;
    ChannelSender& sender_;
    std::array<TrackStepper, TrackCount> tracks_;
    int playStep_ = 0;
    int songEnd_ = 0;
};

} // namespace tolvane
