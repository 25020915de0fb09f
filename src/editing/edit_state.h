#pragma once

#include "song/cell.h"
#include "song/song.h"

namespace tolvane {

inline constexpr int DrawTool = 0;
inline constexpr int InsertionPositionTool = 1;
inline constexpr int SelectAreaTool = 2;

constexpr bool IsTrackNumber(int track) {
    return track >= 0 && track < TrackCount;
}

// An inclusive range of steps; empty when Last < First.
struct StepRange {
    int First = 0;
    int Last = -1;

    bool Empty() const { return Last < First; }
    bool operator==(const StepRange&) const = default;
};

// What the editing commands act on: the tool, the start/insertion position, the selected steps,
// the edit track, which tracks are hidden and whether the column commands keep to the edit track.
// This object is the one owner of the hidden state; the hide boxes only show it.
//
// Invariants kept by the members: the edit track is never hidden. Once a selection is complete,
// 0 <= SelStart <= SelEnd <= 1000; while the press that starts one is held, SelEnd is -1.
struct EditState {
    int ToolMode = DrawTool;
    int InsertPos = 0;
    int SelStart = -1;
    int SelEnd = -1;
    int EditTrack = 0;
    TrackSet Hidden;
    // Edit Track Only: Copy, Cut, the Pastes, Insert Space, Transpose, Flip and Reverse act on the
    // edit track alone instead of every visible track.
    bool EditTrackOnly = false;

    bool HasSelection() const { return SelStart >= 0; }
    void ClearSelection() { SelStart = SelEnd = -1; }

    // The selected steps cut to the grid; empty while a selection is only half made. Meaningful
    // only when HasSelection().
    StepRange SelectionRange() const;

    // InsertPos held to the grid.
    int InsertionStep() const;

    bool IsHidden(int track) const { return IsTrackNumber(track) && Hidden[track]; }

    // The tracks the column commands, Transpose, Flip and Reverse leave alone: the hidden ones, or
    // with EditTrackOnly every track but the edit track.
    TrackSet UntouchedTracks() const;

    // Hides or shows a track. Hiding the edit track is refused. Returns whether the track is now
    // in the asked state.
    bool SetHidden(int track, bool hidden);

    // Makes `track` the edit track. A hidden track cannot become the edit track (its select button
    // is disabled). Returns whether the edit track is now `track`.
    bool SelectTrack(int track);

    // The enabled state of the select button and of the hide box of a track.
    bool CanSelectTrack(int track) const { return IsTrackNumber(track) && !Hidden[track]; }
    bool CanHideTrack(int track) const { return IsTrackNumber(track) && track != EditTrack; }

    // Shows every track again (New).
    void ShowAllTracks() { Hidden.reset(); }
};

} // namespace tolvane
