/*
 * Turns the song's grids into per-track MIDI events one step at a time. Start or Restart resets
 * the track steppers through Begin. SendStep asks each TrackStepper for the step's events and
 * passes them through Send to the ChannelSender. Advance moves the play position and reports
 * passing the song's end. SetMix and SetSong change play between steps, and resume_ and
 * setUpAgain_ carry their effects into the next SendStep.
 */
#include "playback/step_sequencer.h"

#include <algorithm>
#include <cstddef>

namespace tolvane {

StepSequencer::StepSequencer(const Song& song, const TrackSet& hidden, ChannelSender& sender)
    : song_(&song), hidden_(&hidden),
      sender_(sender), tracks_{TrackStepper(0), TrackStepper(1), TrackStepper(2), TrackStepper(3),
                               TrackStepper(4), TrackStepper(5), TrackStepper(6), TrackStepper(7)} {
}

namespace {

Cell CellAt(const Song& song, int track, int step) {
    // Any step outside the grid reads as EmptyCell instead of indexing past the arrays.
    return IsGridStep(step) ? song.NoteGrid[track][step] : EmptyCell;
}

} // namespace

void StepSequencer::Start(int startStep) {
    mix_ = song_->Mix;
    Begin(startStep);
}

void StepSequencer::Begin(int startStep) {
    sender_.Mix = mix_;
    silenced_ = SilencedTracks(mix_, *hidden_);
    for (int t = 0; t < TrackCount; ++t) {
        tracks_[t].Reset(sender_.Drum[t]);
        // Passing a default TrackMix as the old mix sends the track's whole starting mix as a
        // change from the defaults.
        sender_.SendMixChange(t, TrackMix{}, mix_[t]);
    }
    resume_.reset();
    setUpAgain_.reset(); // every track sets up its first note anyway
    lastSent_ = -1;
    songEnd_ = FindSongEnd(*song_, silenced_);
    // Start(5000) begins at LastGridStep and Start(-3) at 0.
    playStep_ = std::clamp(startStep, 0, LastGridStep);
}

void StepSequencer::SetMix(const SongMix& mix) {
    for (int t = 0; t < TrackCount; ++t) {
        sender_.SendMixChange(t, mix_[t], mix[t]);
    }
    mix_ = mix;
    sender_.Mix = mix;
    silenced_ = SilencedTracks(mix, *hidden_);
}

void StepSequencer::SetSong(const Song& song, const TrackSet& hidden) {
    for (int t = 0; t < TrackCount; ++t) {
        // A track left out by the hidden set or the mix already sounds nothing or ends it at the
        // next step.
        if ((*hidden_)[t] || silenced_[t]) {
            continue;
        }
        // A lastSent_ of -1 means no step went out yet, so only hiding closes a track then;
        // otherwise a track closes where the new cell differs from the one it last stepped.
        if (hidden[t] || (lastSent_ >= 0 && CellAt(song, t, lastSent_) != tracks_[t].PrevCell())) {
            Send(t, tracks_[t].Close());
            resume_.set(static_cast<std::size_t>(t), !hidden[t]);
        }
    }
    song_ = &song;
    handedHidden_ = hidden;
    hidden_ = &handedHidden_;
    silenced_ = SilencedTracks(mix_, hidden);
    songEnd_ = FindSongEnd(song, silenced_);
}

int StepSequencer::SendStep() {
    const int step = playStep_;
    const bool inGrid = IsGridStep(step);
    for (int t = 0; t < TrackCount; ++t) {
        if ((*hidden_)[t]) {
            continue;
        }
        if (silenced_[t]) {
            Send(t, tracks_[t].Close());
            continue;
        }
        Cell cell = CellAt(*song_, t, step);
        // resume_ clears after any cell, so only the very next step turns a cut note's
        // continuation into a fresh strike of the same row.
        if (resume_.test(static_cast<std::size_t>(t)) && ClassOf(cell) == CellClass::Continuation) {
            cell = StartCell(RowOf(cell));
        }
        resume_.reset(static_cast<std::size_t>(t));
        const int instrument = inGrid ? song_->InstGrid[t][step] : 0;
        const int velocity = inGrid ? song_->VelGrid[t][step] : DefaultVelocity;
        StepEvents events = tracks_[t].Step(cell, instrument);
        if (events.NoteOn && setUpAgain_.test(static_cast<std::size_t>(t))) {
            setUpAgain_.reset(static_cast<std::size_t>(t));
            // Forcing Program re-sends the set-up the audition may have replaced, instrument 0
            // when the cell holds none.
            events.Program = IsInstrument(instrument) ? instrument : 0;
        }
        Send(t, events, velocity);
    }
    lastSent_ = step;
    return step;
}

bool StepSequencer::Advance() {
    ++playStep_;
    return playStep_ > songEnd_;
}

void StepSequencer::SendEndOfPlay() {
    for (int t = 0; t < TrackCount; ++t) {
        if (!(*hidden_)[t]) {
            Send(t, tracks_[t].Close());
        }
    }
}

void StepSequencer::Restart(int startStep) {
    SendEndOfPlay();
    Begin(startStep);
}

void StepSequencer::Send(int track, const StepEvents& events, int velocity) {
    sender_.MsgTrack = track;
    if (events.Program) {
        sender_.SendProgram(*events.Program);
    }
    if (events.NoteOff) {
        sender_.SendNoteOff(*events.NoteOff);
    }
    if (events.NoteOn) {
        sender_.SendNoteOn(*events.NoteOn, velocity);
    }
}

} // namespace tolvane
