/*
 * Wraps a Transport for the window: each transport report is posted to the window's thread, where
 * it updates the playing and in-progress flags and runs the listeners' events. Set-up counters in
 * the window's ChannelSender, compared with copies taken at Start, tell play which tracks the
 * window set up and decide at finish which tracks keep the window's percussion state. After
 * Shutdown no event runs.
 */
#include "playback/play_session.h"

#include <cstddef>
#include <memory>
#include <utility>

namespace tolvane {

PlaySession::PlaySession(ShortMessageSink& sink, PlayClock& clock, ChannelSender& windowSender,
                         Post post, Events events)
    : windowSender_(windowSender), post_(std::move(post)), events_{std::move(events)} {
    TransportCallbacks callbacks{
        [this](int playStep) {
            post_([this, playStep] {
                NoticeWindowSetUps();
                if (!shutDown_) {
                    Tell(&Events::StepSent, playStep);
                }
            });
        },
        [this](StopCause cause) { post_([this, cause] { OnStopped(cause); }); },
        [this](const DrumStates& drum) { post_([this, drum] { OnFinished(drum); }); }};
    transport_ = std::make_unique<Transport>(sink, clock, std::move(callbacks));
}

PlaySession::~PlaySession() {
    Shutdown();
}

bool PlaySession::Start(const Song& song, const TrackSet& hidden, int startStep) {
    if (inProgress_ || shutDown_) {
        return false;
    }
    inProgress_ = true;
    playing_ = true;
    // Both copies start equal to the window's counters; setUpsSeen_ moves on as changes are passed
    // to play, while setUpsAtStart_ stays fixed for OnFinished.
    setUpsAtStart_ = windowSender_.SetUps;
    setUpsSeen_ = windowSender_.SetUps;
    transport_->Play(song, hidden, startStep, windowSender_.Drum);
    return true;
}

void PlaySession::Stop() {
    playing_ = false;
    transport_->Stop();
}

void PlaySession::SongChanged(const Song& song, const TrackSet& hidden) {
    NoticeWindowSetUps();
    if (inProgress_ && followChanges_) {
        transport_->SetSong(std::make_shared<const Song>(song), hidden);
    }
}

void PlaySession::NoticeWindowSetUps() {
    if (!inProgress_) {
        return;
    }
    TrackSet setUp;
    for (std::size_t track = 0; track < setUpsSeen_.size(); ++track) {
        // A track counts as set up when its counter differs from the one last seen, for example 3
        // seen and 4 now.
        setUp.set(track, windowSender_.SetUps[track] != setUpsSeen_[track]);
    }
    setUpsSeen_ = windowSender_.SetUps;
    if (setUp.any()) {
        transport_->SetUpElsewhere(setUp);
    }
}

void PlaySession::OnStopped(StopCause cause) {
    // Only the song's own end clears playing_ here; a Stop click has already cleared it in Stop.
    if (cause != StopCause::SongEnd || shutDown_) {
        return;
    }
    playing_ = false;
    Tell(&Events::SongEndReached);
}

void PlaySession::OnFinished(const DrumStates& drum) {
    if (shutDown_) {
        return;
    }
    // Play's state is where its set-ups left each track, unless the window has set the track up
    // since (the controls unlock at Stop, before play has finished).
    for (std::size_t track = 0; track < drum.size(); ++track) {
        if (windowSender_.SetUps[track] == setUpsAtStart_[track]) {
            windowSender_.Drum[track] = drum[track];
        }
    }
    // This is cleared only after the percussion state is handed back, so a Start from a Finished
    // event copies the returned state.
    inProgress_ = false;
    Tell(&Events::Finished);
}

void PlaySession::Shutdown() {
    shutDown_ = true;
    transport_->Shutdown();
}

} // namespace tolvane
