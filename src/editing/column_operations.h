#pragma once

#include "editing/clipboard.h"
#include "editing/edit_state.h"
#include "song/song.h"

namespace tolvane {

// Whole-column commands over every visible track, or with Edit Track Only over the edit track
// alone. The tracks left alone are neither read nor written: the clipboard holds them empty, and
// shifts leave them where they were. A clipboard of one track pastes onto the edit track. None of
// these redraws.

// Copies the selected steps into the emptied clipboard. A note that began before the selection is
// held as a note starting at the clipboard's first step. Does nothing without a complete
// selection.
void CopySelection(const Song& song, const EditState& edit, Clipboard& clip);

// Copy Selection: with a complete selection, copies it and clears the selection, and returns
// true; the caller then redraws and chooses the Start/Insertion Position tool. Without one,
// returns false and changes nothing.
bool Copy(const Song& song, EditState& edit, Clipboard& clip);

// Cut Selection: copies the selection, moves the steps after it left over it, repairs the seam,
// empties the freed steps at the end of the grid and clears the selection. Returns false and
// changes nothing without a complete selection; the caller then neither redraws nor switches tool.
bool Cut(Song& song, EditState& edit, Clipboard& clip);

// Paste (Overwrite): writes the clipboard at InsertPos, as far as step 1000, and repairs the step
// after the pasted range.
void PasteOverwrite(Song& song, const EditState& edit, const Clipboard& clip);

// Opens `count` empty steps at InsertPos: the steps from there move right by `count` (what moves
// past step 1000 is lost), the gap is emptied and the first shifted step repaired. When the gap
// reaches past step 1000 nothing moves and the gap is emptied up to step 1000. A count below 1
// does nothing.
void OpenSpace(Song& song, const EditState& edit, int count);

// Paste (Insert): opens as many steps as the clipboard holds at InsertPos and pastes into them.
void PasteInsert(Song& song, const EditState& edit, const Clipboard& clip);

// Insert Space: opens one empty step at InsertPos.
void InsertSpace(Song& song, const EditState& edit);

} // namespace tolvane
