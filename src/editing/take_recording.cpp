/*
 * Turns a take's key-downs and key-ups into notes: KeyDown stores each key's clamped start step
 * and chord flag, and KeyUp, or End for keys still held, writes the note through DrawNoteOnTrack
 * with the edit track's instrument.
 */
#include "editing/take_recording.h"

#include "editing/note_drawing.h"
#include "editing/step_entry.h"

#include <algorithm>
#include <optional>

namespace tolvane {

void TakeRecording::KeyDown(int key, int step, bool chordStart) {
    if (key < 0 || key > 127) {
        return;
    }
    // A second KeyDown of the same key replaces its open start.
    open_[key] = Open{std::clamp(step, 0, LastGridStep), chordStart};
}

bool TakeRecording::KeyUp(Song& song, const EditState& edit, int key, int step) {
    const auto found = open_.find(key);
    if (found == open_.end() || !IsTrackNumber(edit.EditTrack)) {
        return false;
    }
    const Open note = found->second;
    open_.erase(found);
    // A loop that went back between note-on and note-off leaves a note of one step.
    const StepRange steps{note.Start, std::max(note.Start, step - 1)};
    std::optional<int> track = edit.EditTrack;
    if (!note.ChordStart) {
        TrackSet taken;
        // Marking the edit track as taken keeps later chord notes off it.
        taken.set(static_cast<std::size_t>(edit.EditTrack));
        track = FreeChordTrack(song, edit, steps, taken);
    }
    if (!track) {
        return false;
    }
    return DrawNoteOnTrack(song, *track, song.TrackInst[edit.EditTrack], steps, 127 - key);
}

bool TakeRecording::End(Song& song, const EditState& edit, int step) {
    bool changed = false;
    while (!open_.empty()) {
        // KeyUp stands before || so it still runs once a change has been seen.
        changed = KeyUp(song, edit, open_.begin()->first, step) || changed;
    }
    return changed;
}

} // namespace tolvane
