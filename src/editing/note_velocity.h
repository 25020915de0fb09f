#pragma once

#include "editing/edit_state.h"
#include "song/song.h"

#include <optional>

namespace tolvane {

// The velocity of notes: a note strikes with the velocity of its start cell, and every cell of a
// note carries that value (see Song). These write it over the whole note.

// The velocity the note of `track` occupying `step` strikes with; nothing when the step holds no
// note.
std::optional<int> VelocityAt(const Song& song, int track, int step);

// Changes the velocity of the edit track's note that occupies `step` by `delta`, held to 1..127.
// Returns whether a note's velocity changed.
bool ChangeVelocityAt(Song& song, const EditState& edit, int step, int delta);

// Sets the velocity (held to 1..127) of the edit track's notes that start in the selection, or of
// all its notes without one. Returns how many notes there are.
int SetVelocityOfNotes(Song& song, const EditState& edit, int velocity);

// The notes SetVelocityOfNotes would set: how many, and the velocity of the first of them.
struct VelocityTarget {
    int Notes = 0;
    int FirstVelocity = DefaultVelocity;
};
VelocityTarget NotesForVelocity(const Song& song, const EditState& edit);

} // namespace tolvane
