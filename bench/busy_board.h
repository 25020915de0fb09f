#pragma once

// The boards the benchmarks draw: the view of a maximized window and a song that fills it.

#include "board/view_model.h"
#include "song/song.h"

namespace tolvane {

struct BoardSize {
    const char* name;
    int columns; // at Actual Size
    int rows;
    bool wholeSong = false; // zoomed to show all 1,001 steps
};

inline constexpr BoardSize FullHdBoard{"full HD", 115, 56}; // the maximized window at 1920 x 1080
inline constexpr BoardSize UltraHdBoard{"4K", 236, 120};
inline constexpr BoardSize FullHdWholeSong{"full HD, Whole Song", 115, 56, true};
inline constexpr BoardSize UltraHdWholeSong{"4K, Whole Song", 236, 120, true};

inline ViewModel ViewOf(const BoardSize& size) {
    ViewModel view;
    view.FitToInnerSize(70 + 16 * size.columns, 165 + 16 * size.rows);
    if (size.wholeSong) {
        view.ZoomToSteps(0, LastGridStep);
    }
    return view;
}

// Every track holds notes of one to four steps in most columns of the whole grid, with a gap now
// and then, spread over the visible rows.
inline Song BusySong(const ViewModel& view) {
    Song song;
    const int rows = view.ViewLastRow() + 1;
    for (int t = 0; t < TrackCount; ++t) {
        const int length = 1 + t % 4;
        int s = t % 3;
        int note = 0;
        while (s + length <= LastGridStep) {
            const int row = view.FirstRow() + (note * 7 + t * 13) % rows;
            song.NoteGrid[static_cast<std::size_t>(t)][static_cast<std::size_t>(s)] =
                StartCell(row);
            for (int k = 1; k < length; ++k) {
                song.NoteGrid[static_cast<std::size_t>(t)][static_cast<std::size_t>(s + k)] =
                    ContinuationCell(row);
            }
            s += length + (note % 5 == 4 ? 1 : 0);
            ++note;
        }
    }
    return song;
}

} // namespace tolvane
