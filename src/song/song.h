#pragma once

#include "song/cell.h"
#include "song/swing.h"
#include "song/track_mix.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

namespace tolvane {

using Grid = std::array<std::array<Cell, StepCount>, TrackCount>;
using TrackSet = std::bitset<TrackCount>;
using VelocityGrid = std::array<std::array<std::uint8_t, StepCount>, TrackCount>;

inline constexpr int MinTempo = 20;
inline constexpr int MaxTempo = 300;
inline constexpr int DefaultTempo = 120;

// The song: which note each track holds at each step, the instrument and the velocity each note
// cell was drawn with, each track's current instrument, the tempo in beats per minute, the
// mix and the swing. Grids are indexed track first: NoteGrid[t][s].
//
// A note strikes with the velocity of its start cell. Its continuations carry the same value, as
// they carry its instrument, so that a tail cut off by an edit keeps the velocity of its note.
struct Song {
    Grid NoteGrid;
    Grid InstGrid;        // at every cell of a note: its instrument; 0 at empty cells
    VelocityGrid VelGrid; // at every cell of a note: its velocity; DefaultVelocity at empty cells
    std::array<std::int16_t, TrackCount> TrackInst{};
    std::int16_t Tempo = DefaultTempo;
    SongMix Mix{};
    int Swing = DefaultSwing; // MinSwing..MaxSwing
    // Extension lines of the project file that this version does not know (a newer version's
    // settings), as read, without their line ends; written back on save.
    std::vector<std::string> KeptLines;

    Song() { ClearGrid(); }

    // Empties the grids; the track instruments, the tempo, the mix and the swing stay.
    void ClearGrid();

    bool operator==(const Song&) const = default;
};

// The last step that holds a note cell on a track not in `hidden`; 0 when there is none.
int FindSongEnd(const Song& song, const TrackSet& hidden);

// After a range of a track was overwritten or removed, the cell at `step` may be a continuation
// whose start is gone: it becomes a start of its own row, keeping its instrument, and the cells
// after it follow as its continuation. Steps outside the grid are left alone.
void RepairContinuation(Song& song, int track, int step);

// The same repair at `step` for every track not in `skipped`.
void RepairContinuations(Song& song, int step, const TrackSet& skipped);

} // namespace tolvane
