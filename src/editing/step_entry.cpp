/*
 * Writes notes from played keys at the insertion position, one chord at a time, and can take the
 * last chord back. Play either opens a chord at the insertion step on the edit track and moves the
 * position past it, or adds a later key to the last chord on a track FreeChordTrack finds free
 * over the same steps. Each chord's steps, next position and (track, row) pairs are kept in
 * written_. Back pops from written_ to move back over the chord and erase it when the position is
 * still right after it.
 */
#include "editing/step_entry.h"

#include "editing/note_drawing.h"

#include <algorithm>

namespace tolvane {

namespace {

// A track is free over the steps only if none of its cells there holds a note.
bool TrackIsFree(const Song& song, int track, StepRange steps) {
    for (int s = steps.First; s <= steps.Last; ++s) {
        if (HoldsNote(song.NoteGrid[track][s])) {
            return false;
        }
    }
    return true;
}

int RowOfKey(int key) {
    // Key 127 maps to row 0 and key 0 to row 127, so a higher key gets a lower row.
    return 127 - key;
}

} // namespace

std::optional<int> FreeChordTrack(const Song& song, const EditState& edit, StepRange steps,
                                  const TrackSet& taken) {
    // Clamping keeps the scan inside the grid and Last no smaller than First, so at least one step
    // is checked.
    steps.First = std::clamp(steps.First, 0, LastGridStep);
    steps.Last = std::clamp(steps.Last, steps.First, LastGridStep);
    for (int i = 1; i <= TrackCount; ++i) {
        // i runs 1..TrackCount, so the scan starts after the edit track, wraps through track 0,
        // and checks the edit track itself last.
        const int track = (edit.EditTrack + i) % TrackCount;
        if (!edit.IsHidden(track) && !taken[track] && TrackIsFree(song, track, steps)) {
            return track;
        }
    }
    return std::nullopt;
}

void StepEntry::SetLength(int length) {
    // A length not in Lengths is ignored and the old one is kept.
    if (std::find(Lengths.begin(), Lengths.end(), length) != Lengths.end()) {
        length_ = length;
    }
}

bool StepEntry::Play(Song& song, EditState& edit, int key, bool chordStart) {
    if (key < 0 || key > 127 || !IsTrackNumber(edit.EditTrack)) {
        return false;
    }
    const int instrument = song.TrackInst[edit.EditTrack];
    // With no earlier chord, a held key has nothing to join, so it opens a chord as well.
    if (chordStart || written_.empty()) {
        const int first = edit.InsertionStep();
        // Next and LastStep are capped at LastGridStep. At step 10 with length 4 the note covers
        // 10..13 and Next is 14; at the last step with length 1, Next stays on that step.
        Chord chord{first,
                    std::min(first + length_, LastGridStep),
                    std::min(first + length_ - 1, LastGridStep),
                    {}};
        DrawNoteOnTrack(song, edit.EditTrack, instrument, {chord.First, chord.LastStep},
                        RowOfKey(key));
        chord.Notes.emplace_back(edit.EditTrack, RowOfKey(key));
        // Only the first key of a chord moves the insertion position; later keys reuse First and
        // LastStep.
        edit.InsertPos = chord.Next;
        written_.push_back(std::move(chord));
        return true;
    }
    Chord& chord = written_.back();
    TrackSet taken;
    // Tracks already holding a note of the chord, including the one the first key went to, are
    // excluded.
    for (const auto& [track, row] : chord.Notes) {
        taken.set(static_cast<std::size_t>(track));
    }
    const std::optional<int> track =
        FreeChordTrack(song, edit, {chord.First, chord.LastStep}, taken);
    // With no free track the key is dropped and the song is unchanged.
    if (!track) {
        return false;
    }
    DrawNoteOnTrack(song, *track, instrument, {chord.First, chord.LastStep}, RowOfKey(key));
    chord.Notes.emplace_back(*track, RowOfKey(key));
    return true;
}

bool StepEntry::Back(Song& song, EditState& edit) {
    const int position = edit.InsertionStep();
    // Backspace undoes the last chord only when the position sits right after it; otherwise it
    // steps back one length, not below 0, and writes nothing.
    if (written_.empty() || written_.back().Next != position) {
        edit.InsertPos = std::max(0, position - length_);
        return false;
    }
    const Chord chord = written_.back();
    written_.pop_back();
    edit.InsertPos = chord.First;
    bool erased = false;
    for (const auto& [track, row] : chord.Notes) {
        // A note is erased only if its start still holds the chord's row, so a note drawn over it
        // since is left alone.
        if (song.NoteGrid[track][chord.First] == StartCell(row)) {
            // The erase comes before `|| erased`, so it runs for every note even after an earlier
            // one has succeeded.
            erased = EraseNoteOnTrack(song, track, chord.First).has_value() || erased;
        }
    }
    return erased;
}

} // namespace tolvane
