#pragma once

#include "song/song.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <string>

namespace tolvane {

// The changes made to the song, for Undo and Redo. Each step keeps the whole song as it was on one
// side of a change (two grids of 8 x 1001 cells, about 32 KB), so that undoing gives back the
// grids, the track instruments and the tempo exactly. At most `limit` steps are kept; the oldest
// goes first.
class SongHistory {
public:
    explicit SongHistory(std::size_t limit = 200) : limit_(limit) {}

    // A change named `label` ("Cut", "Draw Note", ...) took the song from `before` to `after`.
    // Nothing is recorded when the two are equal. A recorded change ends every redo.
    // Returns whether a step was recorded.
    //
    // Changes with the same non-empty `mergeKey` that follow one another (no other step, Undo or
    // Redo between them) are one step: the song before the first of them comes back with one
    // Undo, and a run that returns to it leaves no step. Returns whether the history changed.
    bool Record(const Song& before, const Song& after, std::string label,
                std::string mergeKey = {});

    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }

    // The name of the change that Undo (Redo) would take back (make again); empty when none.
    std::string UndoLabel() const { return undo_.empty() ? std::string() : undo_.back().Label; }
    std::string RedoLabel() const { return redo_.empty() ? std::string() : redo_.back().Label; }

    // The song as it was before the last change; `current` is kept for Redo. Nothing when there is
    // no change to undo.
    std::optional<Song> Undo(const Song& current);

    // The song as it was after the last undone change; `current` is kept for Undo.
    std::optional<Song> Redo(const Song& current);

    // Forgets every step (a new song, an opened one).
    void Clear();

    std::size_t UndoCount() const { return undo_.size(); }
    std::size_t RedoCount() const { return redo_.size(); }

private:
    struct Step {
        Song Other; // the song on the far side of the change
        std::string Label;
        std::string MergeKey; // of the run of changes the step holds, empty for none
    };

    std::size_t limit_;
    std::deque<Step> undo_;
    std::deque<Step> redo_;
};

} // namespace tolvane
