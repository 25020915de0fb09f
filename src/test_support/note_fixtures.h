#pragma once

// Test helpers: writing notes into a song and reading cells back as plain numbers.

#include "song/song.h"

#include <vector>

namespace tolvane::testing_notes {

struct Note {
    int Track;
    int Step;
    int Length;
    int Row;
    int Instrument;
};

inline void PutNote(Song& song, const Note& note) {
    for (int i = 0; i < note.Length; ++i) {
        const int s = note.Step + i;
        song.NoteGrid[note.Track][s] = i == 0 ? StartCell(note.Row) : ContinuationCell(note.Row);
        song.InstGrid[note.Track][s] = static_cast<Cell>(note.Instrument);
    }
}

// A note on `track` in `row` from step `first` through step `last`, all of its cells drawn with
// `instrument`.
inline void PutNote(Song& song, int track, int row, int first, int last, int instrument) {
    PutNote(song, {track, first, last - first + 1, row, instrument});
}

inline Song SongWith(const std::vector<Note>& notes) {
    Song song;
    for (const Note& note : notes) {
        PutNote(song, note);
    }
    return song;
}

inline std::vector<int> NoteCells(const Song& song, int track, int first, int last) {
    std::vector<int> cells;
    for (int s = first; s <= last; ++s) {
        cells.push_back(song.NoteGrid[track][s]);
    }
    return cells;
}

inline std::vector<int> InstCells(const Song& song, int track, int first, int last) {
    std::vector<int> cells;
    for (int s = first; s <= last; ++s) {
        cells.push_back(song.InstGrid[track][s]);
    }
    return cells;
}

} // namespace tolvane::testing_notes
