/*
 * Counts per key how many sources hold it and tells the listeners only of the first down and the
 * last up. The number of keys held decides whether a down starts a chord.
 */
#include "midi/played_notes.h"

#include <algorithm>

namespace tolvane {

namespace {
bool IsKey(int key) {
    return key >= 0 && key < 128;
}
} // namespace

void PlayedNotes::KeyDown(int key, int velocity) {
    if (!IsKey(key)) {
        return;
    }
    // Post-increment: only the step from 0 to 1 reaches the listeners; a second source on the same
    // key is only counted.
    if (holders_[key]++ > 0) {
        return;
    }
    const bool chordStart = held_ == 0;
    ++held_;
    velocity = std::clamp(velocity, 1, 127);
    for (const Listener& listener : listeners_) {
        if (listener.Down) {
            listener.Down(key, velocity, chordStart);
        }
    }
}

void PlayedNotes::KeyUp(int key) {
    // An up with no holder is dropped, so a count never goes below 0 and held_ stays the number of
    // keys with holders.
    if (!IsKey(key) || holders_[key] == 0) {
        return;
    }
    if (--holders_[key] > 0) {
        return;
    }
    --held_;
    for (const Listener& listener : listeners_) {
        if (listener.Up) {
            listener.Up(key);
        }
    }
}

void PlayedNotes::Receive(ShortMessage message) {
    const int kind = StatusOf(message) & 0xF0;
    const int key = Data1Of(message);
    const int velocity = Data2Of(message);
    if (kind == 0x90 && velocity > 0) {
        KeyDown(key, velocity);
    } else if (kind == 0x80 || kind == 0x90) {
        KeyUp(key);
    }
}

bool PlayedNotes::IsHeld(int key) const {
    return IsKey(key) && holders_[key] > 0;
}

} // namespace tolvane
