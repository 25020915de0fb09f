#include "playback/step_sequencer.h"

#include <algorithm>

namespace tolvane {

StepSequencer::StepSequencer(const Song& song, const TrackSet& hidden, ChannelSender& sender)
    : song_(song), hidden_(hidden),
      sender_(sender), tracks_{TrackStepper(0), TrackStepper(1), TrackStepper(2), TrackStepper(3),
                               TrackStepper(4), TrackStepper(5), TrackStepper(6), TrackStepper(7)} {
}

void StepSequencer::Start(int startStep) {
    for (int t = 0; t < TrackCount; ++t) {
        tracks_[t].Reset(sender_.Drum[t]);
    }
    songEnd_ = FindSongEnd(song_, hidden_);
    playStep_ = std::clamp(startStep, 0, LastGridStep);
}

int StepSequencer::SendStep() {
    const int step = playStep_;
    const bool inGrid = IsGridStep(step);
    for (int t = 0; t < TrackCount; ++t) {
        if (hidden_[t]) {
            continue;
        }
        const Cell cell = inGrid ? song_.NoteGrid[t][step] : EmptyCell;
        const int instrument = inGrid ? song_.InstGrid[t][step] : 0;
        Send(t, tracks_[t].Step(cell, instrument));
    }
    return step;
}

bool StepSequencer::Advance() {
    ++playStep_;
    return playStep_ > songEnd_;
}

void StepSequencer::SendEndOfPlay() {
    for (int t = 0; t < TrackCount; ++t) {
        if (!hidden_[t]) {
            Send(t, tracks_[t].Close());
        }
    }
}

void StepSequencer::Restart(int startStep) {
    SendEndOfPlay();
    Start(startStep);
}

void StepSequencer::Send(int track, const StepEvents& events) {
    sender_.MsgTrack = track;
    if (events.Program) {
        sender_.SendProgram(*events.Program);
    }
    if (events.NoteOff) {
        sender_.SendNoteOff(*events.NoteOff);
    }
    if (events.NoteOn) {
        sender_.SendNoteOn(*events.NoteOn);
    }
}

} // namespace tolvane
