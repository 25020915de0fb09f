#pragma once

#include "song/song.h"

namespace tolvane {

// The editing state the board shows besides the song.
struct BoardMarks {
    int EditTrack = 0; // drawn last, in its full colour
    int SelStart = -1; // first selected step, -1 when nothing is selected
    int SelEnd = -1;   // last selected step, -1 while a selection is being made
    int InsertPos = 0; // the start/insertion position, a step 0..1000
    TrackSet Hidden{}; // tracks not drawn
};

} // namespace tolvane
