#pragma once

#include "editing/edit_state.h"
#include "song/song.h"

#include <optional>

namespace tolvane {

// Writes a note on the edit track in `row`, starting at `anchorStep` and held through
// `releaseStep` (a release left of the anchor gives a one-step note; one past step 1000 stops
// there), with the edit track's current instrument and the default velocity, and repairs the step
// after it so that the tail of an older note it cut becomes a note of its own. Returns false,
// writing nothing, when the anchor is not a grid step, the row is not 0..127 or the edit track is
// not a track.
bool DrawNote(Song& song, const EditState& edit, int anchorStep, int releaseStep, int row);

// The same on track `track` with `instrument`, over `steps` (a Last before First gives one step).
bool DrawNoteOnTrack(Song& song, int track, int instrument, StepRange steps, int row);

// The steps of the note of `track` that occupies `step`, in whatever row: from its start through
// its last continuation, also where these lie outside the view. The walks stop at step 0 and step
// 1000. Nothing when the step holds no note.
std::optional<StepRange> NoteSpanAt(const Song& song, int track, int step);

// Removes the edit track's note that occupies `step`, in whatever row, from its start through its
// last continuation, also where these lie outside the view. The walks stop at step 0 and step
// 1000. Returns the erased steps, or nothing when the step holds no note.
std::optional<StepRange> EraseNoteAt(Song& song, const EditState& edit, int step);
// The same on track `track`.
std::optional<StepRange> EraseNoteOnTrack(Song& song, int track, int step);

} // namespace tolvane
