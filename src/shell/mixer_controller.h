#pragma once

#include "song/track_mix.h"

#include <functional>
#include <string>

class QWidget;

namespace tolvane {

class ChannelSender;
class MidiOutput;
class MixerWindow;
class PlaySession;
class SongDocument;

// The mixer of the song: the "Audio Mixer" window, the changes it makes to the song's mix, and
// making the mix heard. Every change goes through the document: a drag of a fader or pan slider
// with the mouse is one step of the history, from press to release; steps of one slider by the
// keyboard or the wheel in a row are one step; each click of Mute or Solo is one.
//
// Whatever changed the mix (the window, Undo, another song), the output follows it: while play is
// in progress the play thread takes it (PlaySession::SetMix); otherwise the volume and pan that
// changed go out at once on the tracks' channels. The master volume is the built-in
// synthesizer's, not the song's.
class MixerController {
public:
    struct Parts {
        QWidget* Owner = nullptr; // the main window
        SongDocument& Document;
        ChannelSender& Sender; // the window's sender
        PlaySession& Play;
        MidiOutput& Output;
    };

    explicit MixerController(Parts parts);

    // View > Audio Mixer, when its companion program is not found: shows the window.
    void Open();
    // After every change of the song or of the document.
    void SongChanged();
    // Play's note-offs have gone out: a change that reached play too late goes out now.
    void PlayFinished();
    // Another MIDI output was opened: the volume and pan not at their defaults go out on it.
    void OutputChanged();

    // The window, once it has been opened.
    MixerWindow* Window() const { return window_; }

private:
    void ChangeTrack(const char* label, const std::string& mergeKey, int track,
                     const std::function<void(TrackMix&)>& change);
    void MakeLive();
    void ShowInWindow();
    void ConnectWindow();

    Parts parts_;
    SongMix applied_{};             // what the output holds, or play has been handed
    MixerWindow* window_ = nullptr; // a child of the main window, made when first opened
};

} // namespace tolvane
