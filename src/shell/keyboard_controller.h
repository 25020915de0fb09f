#pragma once

#include "editing/step_entry.h"
#include "editing/take_recording.h"
#include "midi/note_auditions.h"
#include "midi/played_notes.h"
#include "playback/play_position.h"

#include <chrono>
#include <functional>
#include <map>

class QAction;
class QWidget;

namespace tolvane {

class BoardController;
class KeyboardWindow;
class PlaySession;
class SongDocument;
struct EditState;

// The notes played in: the On-Screen Keyboard window, the computer keyboard while it is active,
// and the MIDI input all go down and up through one hub (Notes), and from there
//  - every note sounds on the edit track's channel with its instrument (a percussion sound: its
//    key), until its key comes up;
//  - with Step entry on, and play not on, each note or chord is written at the insertion
//    position (StepEntry), one step of the history each, and the board follows the position;
//  - with Tools > Record on, during play, the notes are written where they were played
//    (TakeRecording on the step nearest each note-on and note-off); a take, from the first step
//    play reports until play has finished, is one step of the history.
class KeyboardController {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    struct Parts {
        QWidget* Owner = nullptr; // the main window
        SongDocument& Document;
        EditState& Edit;
        ChannelSender& Sender; // the window's sender
        PlaySession& Play;
        BoardController& Board;
        QAction* Record = nullptr; // Tools > Record
        Clock Now = [] { return std::chrono::steady_clock::now(); };
    };

    explicit KeyboardController(Parts parts);

    // Extra > On-Screen Keyboard, when its companion program is not found: shows the window.
    void Open();

    // Where every played note goes in; a MIDI input hands its messages to Notes().Receive.
    PlayedNotes& Notes() { return notes_; }

    // The window, once it has been opened.
    KeyboardWindow* Window() const { return window_; }

private:
    void ConnectWindow();
    void Sound(int key, int velocity);
    void Silence(int key);
    void EnterStep(int key, bool chordStart);
    void StepBack();
    void StepSent(int playStep);
    void RecordDown(int key, bool chordStart);
    void RecordUp(int key);
    void EndTake();
    bool Recording() const;

    Parts parts_;
    PlayedNotes notes_;
    NoteAuditions sounding_;
    std::map<int, NoteAddress> soundingKeys_; // where each held key sounds
    StepEntry stepEntry_;
    bool stepEntryOn_ = false;
    int chords_ = 0; // the chords step entry began, to keep each in one history step
    PlayPosition position_;
    TakeRecording take_;
    int takes_ = 0;
    bool takeOpen_ = false;
    KeyboardWindow* window_ = nullptr; // a child of the main window, made when first opened
};

} // namespace tolvane
