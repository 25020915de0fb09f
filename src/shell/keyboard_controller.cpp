/*
 * Routes every played note from the PlayedNotes hub to three places, in this order for a key going
 * down: sounding it on the edit track through the window's ChannelSender, step entry into the
 * song, and take recording. A key coming up silences the note and may finish a recorded note.
 * PlaySession::Watch reports each step sent, which feeds PlayPosition the timing that maps a
 * moment to its nearest step, and the end of play, which closes the take. Song changes go through
 * SongDocument with a merge key per chord or per take, so each becomes one Undo step. The window
 * is made on the first Open and only mirrors the state kept here.
 */
#include "shell/keyboard_controller.h"

#include "document/song_document.h"
#include "editing/edit_state.h"
#include "playback/play_session.h"
#include "shell/board_controller.h"
#include "shell/keyboard_window.h"

#include <QAction>

#include <string>
#include <utility>

namespace tolvane {

KeyboardController::KeyboardController(Parts parts)
    : parts_(std::move(parts)), sounding_(parts_.Sender) {
    notes_.AddListener({[this](int key, int velocity, bool chordStart) {
                            Sound(key, velocity);
                            EnterStep(key, chordStart);
                            RecordDown(key, chordStart);
                        },
                        [this](int key) {
                            Silence(key);
                            RecordUp(key);
                        }});
    parts_.Play.Watch({[this](int playStep) { StepSent(playStep); }, {}, [this] { EndTake(); }});
}

void KeyboardController::Open() {
    // Made once. The held state of all 128 keys is copied in, because notes from the MIDI input
    // may already be down before the window exists.
    if (window_ == nullptr) {
        window_ = new KeyboardWindow(parts_.Owner);
        ConnectWindow();
        window_->ShowStepEntry(stepEntryOn_, stepEntry_.Length());
        for (int key = 0; key < 128; ++key) {
            window_->ShowHeld(key, notes_.IsHeld(key));
        }
    }
    // Shown, raised and activated on every call, so a second Ctrl+K brings an open window to the
    // front.
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void KeyboardController::ConnectWindow() {
    KeyboardWindow* w = window_;
    // Each connection has the window as its context object, so the connections go away with the
    // window.
    QObject::connect(w, &KeyboardWindow::KeyDown, w, [this](int key) { notes_.KeyDown(key); });
    QObject::connect(w, &KeyboardWindow::KeyUp, w, [this](int key) { notes_.KeyUp(key); });
    QObject::connect(w, &KeyboardWindow::StepEntryClicked, w, [this](bool on) {
        stepEntryOn_ = on;
        // The check box and length list are set back from the controller's state, which is the one
        // that counts.
        window_->ShowStepEntry(stepEntryOn_, stepEntry_.Length());
    });
    QObject::connect(w, &KeyboardWindow::LengthChosen, w, [this](int steps) {
        stepEntry_.SetLength(steps);
        window_->ShowStepEntry(stepEntryOn_, stepEntry_.Length());
    });
    QObject::connect(w, &KeyboardWindow::BackspacePressed, w, [this] { StepBack(); });
}

// The note goes where the edit track's notes sound now; its note-off goes there too, whatever
// changes meanwhile. Percussion keys of one sound share it until the last comes up.
void KeyboardController::Sound(int key, int velocity) {
    // MsgTrack is pointed at the edit track so that AddressOfRow picks that track's channel and
    // instrument. Rows count down from key 127, so key 60 is row 67.
    parts_.Sender.MsgTrack = parts_.Edit.EditTrack;
    const NoteAddress note = parts_.Sender.AddressOfRow(127 - key);
    // The played velocity stands in only for Begin, and then the sender gets its own velocity
    // back. For example, a MIDI note at velocity 100 sounds at 100 without changing the sender.
    const int velocityBefore = std::exchange(parts_.Sender.Velocity, velocity);
    sounding_.Begin(note);
    parts_.Sender.Velocity = velocityBefore;
    // Keeping the address lets Silence end the note where it began, even if the edit track or its
    // instrument changes while the key is down.
    soundingKeys_[key] = note;
    if (window_ != nullptr) {
        window_->ShowHeld(key, true);
    }
}

void KeyboardController::Silence(int key) {
    const auto sounding = soundingKeys_.find(key);
    // A key with no entry only has its picture released.
    if (sounding != soundingKeys_.end()) {
        sounding_.End(sounding->second);
        soundingKeys_.erase(sounding);
    }
    if (window_ != nullptr) {
        window_->ShowHeld(key, false);
    }
}

void KeyboardController::EnterStep(int key, bool chordStart) {
    // Play holds the board and the insertion position.
    if (!stepEntryOn_ || parts_.Play.Playing()) {
        return;
    }
    // Only the first key of a chord advances the count. Every key of the chord therefore shares
    // the merge key "step entry N", and one Undo takes the whole chord back.
    if (chordStart) {
        ++chords_;
    }
    parts_.Document.ChangeMerging(
        "Step Entry", "step entry " + std::to_string(chords_),
        [&](Song& song) { stepEntry_.Play(song, parts_.Edit, key, chordStart); });
    parts_.Board.ShowInsertionPosition(parts_.Edit.InsertPos);
}

void KeyboardController::StepBack() {
    if (!stepEntryOn_ || parts_.Play.Playing()) {
        return;
    }
    // Not merged, so each Backspace is an Undo step of its own.
    parts_.Document.Change("Step Back", [this](Song& song) { stepEntry_.Back(song, parts_.Edit); });
    parts_.Board.ShowInsertionPosition(parts_.Edit.InsertPos);
}

bool KeyboardController::Recording() const {
    // With no Record action there is never any recording.
    return parts_.Record != nullptr && parts_.Record->isChecked() && parts_.Play.Playing();
}

void KeyboardController::StepSent(int playStep) {
    // PlayPosition learns when each step went out and how long a step lasts. NearestStep needs
    // both to turn a moment into a step.
    position_.StepSent(playStep, parts_.Now(), parts_.Play.Player().StepLength());
    // A take opens at the first step sent while Record is on. takes_ gives it a merge key of its
    // own.
    if (Recording() && !takeOpen_) {
        takeOpen_ = true;
        ++takes_;
    }
}

void KeyboardController::RecordDown(int key, bool chordStart) {
    const std::optional<int> step = position_.NearestStep(parts_.Now());
    // A key that went down before the take opened is never begun in it.
    if (takeOpen_ && Recording() && step) {
        take_.KeyDown(key, *step, chordStart);
    }
}

void KeyboardController::RecordUp(int key) {
    const std::optional<int> step = position_.NearestStep(parts_.Now());
    // Only takeOpen_ is checked, not Recording(): once open, a take lasts until play ends. The
    // record test shows that a key held since before play leaves no note when it comes up.
    if (!takeOpen_ || !step) {
        return;
    }
    parts_.Document.ChangeMerging("Record", "take " + std::to_string(takes_),
                                  [&](Song& song) { take_.KeyUp(song, parts_.Edit, key, *step); });
    parts_.Board.Redraw();
}

// Play has finished: the keys still held end at the step nearest that moment.
void KeyboardController::EndTake() {
    const std::optional<int> step = position_.NearestStep(parts_.Now());
    if (takeOpen_ && step && take_.Holding()) {
        parts_.Document.ChangeMerging("Record", "take " + std::to_string(takes_),
                                      [&](Song& song) { take_.End(song, parts_.Edit, *step); });
        parts_.Board.Redraw();
    }
    // Closed and cleared even when no step is known, so the next play starts its own take with
    // fresh timing.
    takeOpen_ = false;
    position_.Clear();
}

} // namespace tolvane
