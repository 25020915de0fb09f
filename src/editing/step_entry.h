#pragma once

#include "editing/edit_state.h"
#include "song/song.h"

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace tolvane {

// Where a note of a chord goes that the edit track cannot take: the first visible track after the
// edit track (then from track 1 up to it) that is not in `taken` and whose cells over `steps` are
// all empty. None when every visible track is taken or busy there.
std::optional<int> FreeChordTrack(const Song& song, const EditState& edit, StepRange steps,
                                  const TrackSet& taken);

// Step entry: each key played writes a note at the insertion position and moves the position on
// by the chosen length. Keys held together are a chord: the key that began it goes to the edit
// track, each other to the next track free over those steps (FreeChordTrack); a key no free track
// can take is dropped. The notes have the edit track's instrument and the default velocity.
class StepEntry {
public:
    static constexpr std::array<int, 4> Lengths{1, 2, 4, 8};

    // Steps per note, one of Lengths.
    int Length() const { return length_; }
    void SetLength(int length);

    // Key 0..127 played; `chordStart`: no other key is held. Returns whether the song changed.
    bool Play(Song& song, EditState& edit, int key, bool chordStart);

    // Backspace: the insertion position moves back one length, and when the last chord written
    // ended there it moves back over that chord and erases the notes of it that are still there.
    // Returns whether the song changed.
    bool Back(Song& song, EditState& edit);

private:
    struct Chord {
        int First = 0; // the step of its notes
        int Next = 0;  // the insertion position after it
        int LastStep = 0;
        std::vector<std::pair<int, int>> Notes; // track, row
    };

    int length_ = 1;
    std::vector<Chord> written_; // the chords written, the last one last
};

} // namespace tolvane
