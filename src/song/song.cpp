/*
 * Clears the song's grids and implements the end search and the continuation repair over NoteGrid.
 */
#include "song/song.h"

namespace tolvane {

void Song::ClearGrid() {
    for (auto& track : NoteGrid) {
        track.fill(EmptyCell);
    }
    for (auto& track : InstGrid) {
        track.fill(0);
    }
    for (auto& track : VelGrid) {
        track.fill(DefaultVelocity);
    }
}

int FindSongEnd(const Song& song, const TrackSet& hidden) {
    int songEnd = 0;
    for (int t = 0; t < TrackCount; ++t) {
        if (hidden[t]) {
            continue;
        }
        // Each track scans down only to the end found so far, so it stops as soon as it cannot
        // give a later step; step 0 is never tested, and the start value of 0 covers it.
        for (int s = LastGridStep; s > songEnd; --s) {
            if (HoldsNote(song.NoteGrid[t][s])) {
                songEnd = s;
                break;
            }
        }
    }
    return songEnd;
}

void RepairContinuation(Song& song, int track, int step) {
    if (track < 0 || track >= TrackCount || !IsGridStep(step)) {
        return;
    }
    Cell& cell = song.NoteGrid[track][step];
    if (IsContinuation(cell)) {
        // Only the note cell changes; the instrument and velocity cells at this step stay as they
        // are.
        cell = StartCell(RowOf(cell));
    }
}

void RepairContinuations(Song& song, int step, const TrackSet& skipped) {
    for (int t = 0; t < TrackCount; ++t) {
        if (!skipped[t]) {
            RepairContinuation(song, t, step);
        }
    }
}

} // namespace tolvane
