#pragma once

#include "midi/short_message.h"

#include <array>
#include <functional>
#include <vector>

namespace tolvane {

// The one place every played note goes through, whatever played it: the On-Screen Keyboard's
// mouse, the computer keyboard and the MIDI input. It keeps which keys are held and tells its
// listeners of each key going down and coming up; a key held by two sources at once (the mouse and
// the computer keyboard) goes down with the first and comes up with the last.
//
// Runs on the window's thread only.
class PlayedNotes {
public:
    struct Listener {
        // `chordStart`: no other key was held, so this key begins a new chord.
        std::function<void(int key, int velocity, bool chordStart)> Down;
        std::function<void(int key)> Up;
    };

    void AddListener(Listener listener) { listeners_.push_back(std::move(listener)); }

    // Keys 0..127, velocity 1..127 (anything else is held to that range); other keys are ignored.
    void KeyDown(int key, int velocity = 127);
    void KeyUp(int key);

    // A message of the MIDI input: a note-on with a velocity above 0 is a key going down, a
    // note-off or a note-on of velocity 0 a key coming up, on whatever channel; every other
    // message is ignored.
    void Receive(ShortMessage message);

    bool IsHeld(int key) const;
    int HeldCount() const { return held_; }

private:
    std::array<int, 128> holders_{}; // per key, how many downs are not yet answered by an up
    int held_ = 0;                   // keys with holders
    std::vector<Listener> listeners_;
};

} // namespace tolvane
