#pragma once

#include "editing/edit_state.h"
#include "song/song.h"

#include <map>

namespace tolvane {

// The notes played during one take of play, written where they were played: a note starts at
// the step nearest its note-on and ends at the step nearest its note-off, holding at least one
// step. A note that began a chord (no other key held) goes to the edit track; the others of the
// chord to the next tracks free over their steps (FreeChordTrack), dropped when none is. Notes
// have the edit track's instrument. Steps are play's steps (0..1000).
class TakeRecording {
public:
    // A key went down at `step`.
    void KeyDown(int key, int step, bool chordStart);
    // The key came up at `step`: its note is written. Returns whether the song changed.
    bool KeyUp(Song& song, const EditState& edit, int key, int step);
    // The take ends at `step`: every key still held is written as if it came up there.
    bool End(Song& song, const EditState& edit, int step);

    bool Holding() const { return !open_.empty(); }

private:
    struct Open {
        int Start = 0;
        bool ChordStart = false;
    };
    std::map<int, Open> open_; // by key
};

} // namespace tolvane
