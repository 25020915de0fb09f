/*
 * Keeps whole-song snapshots on two stacks. Record pushes the song as it was before a change and
 * empties redo. Undo and Redo each pop one step and push the caller's current song onto the other
 * stack.
 */
#include "document/song_history.h"

#include <utility>

namespace tolvane {

bool SongHistory::Record(const Song& before, const Song& after, std::string label,
                         std::string mergeKey) {
    if (before == after || limit_ == 0) {
        return false;
    }
    // Only a run at the top of undo, with no redo pending, merges. The step keeps its first
    // snapshot, and a run that ends on that snapshot drops the step.
    if (!mergeKey.empty() && redo_.empty() && !undo_.empty() && undo_.back().MergeKey == mergeKey) {
        if (undo_.back().Other == after) {
            undo_.pop_back();
        }
        return true;
    }
    undo_.push_back({before, std::move(label), std::move(mergeKey)});
    while (undo_.size() > limit_) {
        undo_.pop_front();
    }
    redo_.clear();
    return true;
}

std::optional<Song> SongHistory::Undo(const Song& current) {
    if (undo_.empty()) {
        return std::nullopt;
    }
    Step step = std::move(undo_.back());
    undo_.pop_back();
    redo_.push_back({current, step.Label, {}});
    return std::move(step.Other);
}

std::optional<Song> SongHistory::Redo(const Song& current) {
    if (redo_.empty()) {
        return std::nullopt;
    }
    Step step = std::move(redo_.back());
    redo_.pop_back();
    // With an empty key, no later change can merge into a redone step.
    undo_.push_back({current, step.Label, {}});
    return std::move(step.Other);
}

void SongHistory::Clear() {
    undo_.clear();
    redo_.clear();
}

} // namespace tolvane
