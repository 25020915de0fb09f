#pragma once

// The densest song, for tests and benchmarks: a note start at every step of every track, the
// instrument changing at each.

#include "song/song.h"

namespace tolvane {

inline Song DensestSong() {
    Song song;
    for (int t = 0; t < TrackCount; ++t) {
        for (int s = 0; s < StepCount; ++s) {
            song.NoteGrid[t][s] = StartCell((t * 13 + s * 7) % RowCount);
            song.InstGrid[t][s] = static_cast<Cell>((t * 23 + s) % InstrumentCount);
        }
    }
    return song;
}

} // namespace tolvane
