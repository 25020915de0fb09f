#pragma once

#include "editing/edit_state.h"
#include "song/song.h"

namespace tolvane {

// The grid part of choosing an instrument from the list: with a selection, every note cell of the
// edit track within it (start or continuation, in view or not) gets `instrument`; then it becomes
// the edit track's current instrument. Other tracks, empty cells and cells outside the selection
// keep their values. Returns false, changing nothing, for a number outside the list (0..174); the
// caller then sends the instrument set-up and the audition.
bool ApplyInstrumentChoice(Song& song, const EditState& edit, int instrument);

} // namespace tolvane
