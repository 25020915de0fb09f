#pragma once

// Test helpers: writing notes into a song and reading cells back as plain numbers.

#include "song/song.h"

#include <gtest/gtest.h>

#include <string>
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

// Every note of the board as "t<track> <first>-<last> r<row> i<instrument>", track by track; every
// cell of a note must carry the instrument of its first.
inline std::vector<std::string> NotesOf(const Song& song) {
    std::vector<std::string> notes;
    for (int t = 0; t < TrackCount; ++t) {
        for (int s = 0; s < StepCount; ++s) {
            const Cell cell = song.NoteGrid[t][s];
            if (ClassOf(cell) != CellClass::Start) {
                continue;
            }
            int last = s;
            while (last < LastGridStep && song.NoteGrid[t][last + 1] == ContinuationCell(cell)) {
                ++last;
            }
            for (int k = s; k <= last; ++k) {
                EXPECT_EQ(song.InstGrid[t][k], song.InstGrid[t][s])
                    << "track " << t << " step " << k;
            }
            notes.push_back("t" + std::to_string(t) + " " + std::to_string(s) + "-" +
                            std::to_string(last) + " r" + std::to_string(RowOf(cell)) + " i" +
                            std::to_string(song.InstGrid[t][s]));
        }
    }
    return notes;
}

} // namespace tolvane::testing_notes
