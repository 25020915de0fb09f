#pragma once

#include "editing/edit_state.h"
#include "song/song.h"

namespace tolvane {

// In-place rewrites of the notes of every visible track (with Edit Track Only: of the edit track)
// over the selection, or without one over the whole grid (Transpose, Flip) or steps 0..the song's
// end (Reverse). The other tracks are left untouched. None of these redraws, changes the selection
// or sends anything.

inline constexpr int TransposeDownIndex = 0; // one row down: pitch one semitone lower
inline constexpr int TransposeUpIndex = 1;   // one row up: pitch one semitone higher
inline constexpr int OctaveSemitones = 12;

// Moves every note cell of the range `semitones` rows down (index 0) or up (index 1), wrapping
// from row 127 to row 0 and back, as that many moves of one row would; a start stays a start and
// a continuation a continuation. Returns false for any other index.
bool Transpose(Song& song, const EditState& edit, int index, int semitones = 1);

// Mirrors the rows of the note cells of the range (row r becomes 127 - r); with a selection, the
// part of a note after it becomes a note of its own.
void FlipNotes(Song& song, const EditState& edit);

// Plays the range backwards: each note keeps its row, length, instrument and velocity and is
// mirrored in time; notes cut by the range's edges become notes of their own.
void ReverseNotes(Song& song, const EditState& edit);

} // namespace tolvane
