/*
 * Connects the mixer window to the song document and the MIDI sender. Window edits become document
 * changes through ChangeTrack, and after each change, or a SongChanged call, MakeLive sends the
 * new mix and ShowInWindow redraws. applied_ holds the mix last made audible, so MakeLive sends
 * only per-track changes from it, or hands the whole mix to the play session while one runs.
 * PlayFinished and OutputChanged resend applied_ from a known starting mix. The window is created
 * on the first Open and reused after that.
 */
#include "shell/mixer_controller.h"

#include "document/song_document.h"
#include "midi/channel_sender.h"
#include "midi/instrument_catalogue.h"
#include "midi/midi_output.h"
#include "playback/play_session.h"
#include "shell/mixer_window.h"

namespace tolvane {

MixerController::MixerController(Parts parts) : parts_(parts) {}

void MixerController::Open() {
    if (window_ == nullptr) {
        // Created once, owned by parts_.Owner, and connected only here, so later opens do not add
        // duplicate connections.
        window_ = new MixerWindow(parts_.Owner);
        ConnectWindow();
    }
    ShowInWindow();
    window_->ShowMasterVolume(parts_.Output.MasterVolume());
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void MixerController::ConnectWindow() {
    MixerWindow* w = window_;
    QObject::connect(w, &MixerWindow::VolumeChanged, w, [this](int track, int volume) {
        // Volume and pan pass a merge key naming the control and track, for example "volume 3";
        // mute and solo pass an empty one.
        ChangeTrack("Volume", "volume " + std::to_string(track), track,
                    [volume](TrackMix& mix) { mix.Volume = static_cast<std::uint8_t>(volume); });
    });
    QObject::connect(w, &MixerWindow::PanChanged, w, [this](int track, int pan) {
        ChangeTrack("Pan", "pan " + std::to_string(track), track,
                    [pan](TrackMix& mix) { mix.Pan = static_cast<std::uint8_t>(pan); });
    });
    QObject::connect(w, &MixerWindow::MuteClicked, w, [this](int track, bool muted) {
        ChangeTrack(muted ? "Mute" : "Unmute", {}, track,
                    [muted](TrackMix& mix) { mix.Mute = muted; });
    });
    QObject::connect(w, &MixerWindow::SoloClicked, w, [this](int track, bool soloed) {
        ChangeTrack(soloed ? "Solo" : "Unsolo", {}, track,
                    [soloed](TrackMix& mix) { mix.Solo = soloed; });
    });
    // The drag signals bracket a gesture in the document, so the moves in between are ended under
    // the label the window passes.
    QObject::connect(w, &MixerWindow::DragStarted, w, [this] { parts_.Document.BeginGesture(); });
    QObject::connect(w, &MixerWindow::DragEnded, w, [this](const QString& what) {
        parts_.Document.EndGesture(what.toStdString());
    });
    QObject::connect(w, &MixerWindow::MasterVolumeChanged, w, [this](int volume) {
        parts_.Output.SetMasterVolume(volume);
        // Shows the value read back from the output rather than the one asked for.
        window_->ShowMasterVolume(parts_.Output.MasterVolume());
    });
}

void MixerController::ChangeTrack(const char* label, const std::string& mergeKey, int track,
                                  const std::function<void(TrackMix&)>& change) {
    // A track outside 0..TrackCount-1 is ignored, with no document change and nothing sent.
    if (track < 0 || track >= TrackCount) {
        return;
    }
    parts_.Document.ChangeMerging(label, mergeKey, [&](Song& song) { change(song.Mix[track]); });
    // During a drag the document tells nobody until the release: the sound follows each move.
    MakeLive();
    ShowInWindow();
}

void MixerController::SongChanged() {
    MakeLive();
    ShowInWindow();
}

void MixerController::MakeLive() {
    const SongMix& mix = parts_.Document.Current().Mix;
    // The sender's mix is set even when nothing differs from applied_.
    parts_.Sender.Mix = mix;
    if (mix == applied_) {
        return;
    }
    // While playing, the session gets the whole mix; applied_ is still updated below, so
    // PlayFinished can send from the played mix to it.
    if (parts_.Play.InProgress()) {
        parts_.Play.SetMix(mix);
    } else {
        for (int t = 0; t < TrackCount; ++t) {
            parts_.Sender.SendMixChange(t, applied_[t], mix[t]);
        }
    }
    applied_ = mix;
}

void MixerController::PlayFinished() {
    const SongMix played = parts_.Play.PlayedMix();
    for (int t = 0; t < TrackCount; ++t) {
        // Sends, per track, the change from the mix the play left behind to applied_.
        parts_.Sender.SendMixChange(t, played[t], applied_[t]);
    }
}

void MixerController::OutputChanged() {
    for (int t = 0; t < TrackCount; ++t) {
        // Sends each track from a default TrackMix, taking the new output to start at defaults.
        parts_.Sender.SendMixChange(t, TrackMix{}, applied_[t]);
    }
}

void MixerController::ShowInWindow() {
    // Before the first Open there is nothing to draw; Open calls this once the window exists.
    if (window_ == nullptr) {
        return;
    }
    const Song& song = parts_.Document.Current();
    std::array<QString, TrackCount> instruments;
    for (int t = 0; t < TrackCount; ++t) {
        instruments[t] = QString::fromStdString(InstrumentCatalogue::ItemText(song.TrackInst[t]));
    }
    window_->ShowMix(song.Mix, instruments);
}

} // namespace tolvane
