/*
 * Exercises the board's drawing and pixel copies on the start-up view: 40 columns and 25 rows of
 * 16-pixel cells make a 641 x 401 board, with visible rows 0..24 showing rows 55..79. The fixture
 * keeps a song, a view, row labels, marks and a surface, and Draw repaints the surface from all of
 * them at once, so a test sets these fields first and then draws. Tests check exact colours pixel
 * by pixel, often against a Plain copy of the board drawn without selection or marker. Copy tests
 * take a Get, draw over the board, Put it back, and expect the board to match the earlier copy
 * again.
 */
#include "board/board_surface.h"

#include "board/row_labels.h"
#include "board/view_model.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <tuple>

namespace tolvane {

// Defined in tolvane itself, not in the unnamed namespace, because argument-dependent lookup for
// Color searches only Color's own namespace; the int{} casts print the channels as numbers rather
// than as characters.
void PrintTo(const Color& c, std::ostream* os) {
    *os << "RGB(" << int{c.R} << ", " << int{c.G} << ", " << int{c.B} << ")";
}

namespace {

// The opaque colours the tests expect: the background, the black-key rows, the beat lines, blue
// for the selection, red for the insertion marker and track 0's notes, and green for the play
// cursor.
constexpr Color White{255, 255, 255};
constexpr Color Grey{224, 224, 224};
constexpr Color Beat{68, 204, 255};
constexpr Color Blue{0, 0, 255};
constexpr Color Red{255, 0, 0};
constexpr Color Green{0, 255, 0};

// Left and Top start far right and Right and Bottom at -1, so the first matching pixel sets all
// four through min and max; a search that finds nothing keeps these values with Count 0.
struct Bounds {
    int Left = 1 << 30;
    int Top = 1 << 30;
    int Right = -1;
    int Bottom = -1;
    int Count = 0;

    bool operator==(const Bounds&) const = default;
};

void PrintTo(const Bounds& b, std::ostream* os) {
    *os << "(" << b.Left << ", " << b.Top << ")-(" << b.Right << ", " << b.Bottom << ") x"
        << b.Count;
}

// Where the hatch pattern paints inside a hatched box at device pixel ratio 1.
bool IsHatchPixel(int x, int y) {
    // Testing for zero works for negative x - y too, since a negative remainder is nonzero
    // whenever the value is not a multiple of 8.
    return (x - y) % 8 == 0 || (x + y + 1) % 8 == 0;
}

class BoardSurfaceTest : public testing::Test {
protected:
    // The black-key flags are recomputed from the view on each draw, so a view that was resized or
    // scrolled gets matching rows.
    void Draw(bool useAlpha = false) {
        surface.DrawBoard(song, view, labels.FillSideBar(view).RowIsSharp, marks, useAlpha);
    }

    // The board as drawn without the selection and the insertion marker.
    QImage Plain(bool useAlpha = false) {
        // Marks are saved and restored so the caller's selection and marker survive; the copy is
        // needed because MusicBox is the surface's own image, which the next Draw overwrites, and
        // the surface is left showing the plain board.
        const BoardMarks saved = marks;
        marks.SelStart = marks.SelEnd = -1;
        marks.InsertPos = 1000;
        Draw(useAlpha);
        marks = saved;
        return surface.MusicBox().copy();
    }

    Color At(int x, int y) const { return At(surface.MusicBox(), x, y); }
    // The alpha channel is dropped so that pixels compare with the opaque Color constants.
    static Color At(const QImage& image, int x, int y) {
        const QRgb p = image.pixel(x, y);
        return {static_cast<std::uint8_t>(qRed(p)), static_cast<std::uint8_t>(qGreen(p)),
                static_cast<std::uint8_t>(qBlue(p))};
    }

    // Only exact colour matches count, so blended or pale pixels are ignored. Example: a note over
    // steps 10..13 in row 60 gives (162, 82)-(222, 94) and a count of 61 x 13.
    Bounds BoundsOf(Color color) const {
        Bounds b;
        const QImage& image = surface.MusicBox();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (At(x, y) == color) {
                    b = {std::min(b.Left, x), std::min(b.Top, y), std::max(b.Right, x),
                         std::max(b.Bottom, y), b.Count + 1};
                }
            }
        }
        return b;
    }

    // Scrolls the view so that its first column shows `step`.
    void ShowFrom(int step) { view.HScrollChanged(step + view.HScrollBias()); }

    // A note from `first` to `last` in `row` on `track`.
    void PutNote(int track, int first, int last, int row) {
        // The first cell starts the run and the following ones continue it; cells already in the
        // song are overwritten, not merged.
        song.NoteGrid[static_cast<std::size_t>(track)][static_cast<std::size_t>(first)] =
            StartCell(row);
        for (int s = first + 1; s <= last; ++s) {
            song.NoteGrid[static_cast<std::size_t>(track)][static_cast<std::size_t>(s)] =
                ContinuationCell(row);
        }
    }

    Song song;
    ViewModel view;
    RowLabels labels;
    BoardMarks marks;
    BoardSurface surface;
};

// The default marks leave the insertion marker on column 0, so its hatched box from x 0 to 16
// covers the first beat line at x 0.
TEST_F(BoardSurfaceTest, StartUpBoardShowsKeysBeatsAndTheHatchedMarker) {
    Draw();
    ASSERT_EQ(surface.MusicBox().width(), 641);
    ASSERT_EQ(surface.MusicBox().height(), 401);
    const std::vector<bool> sharp = labels.FillSideBar(view).RowIsSharp;

    for (int y = 0; y < 401; ++y) {
        // Each row's shade fills all 16 of its pixel rows, grid line included; y 400 is the
        // closing grid line and stays white.
        const Color row = (y < 400 && sharp[static_cast<std::size_t>(y / 16)]) ? Grey : White;
        for (int x = 0; x < 641; ++x) {
            // A beat line falls on every fourth column's grid line when the view starts at step 0.
            Color expected = x % 64 == 0 ? Beat : row;
            // The outline covers both grid lines of column 0 and the board's top and bottom rows;
            // pixels inside it take the hatch and otherwise keep the board.
            if (x == 0 || x == 16 || y == 0 || y == 400) {
                if (x <= 16) {
                    expected = Red; // the marker's outline
                }
            } else if (x < 16 && IsHatchPixel(x, y)) {
                expected = Red;
            }
            ASSERT_EQ(At(x, y), expected) << "at " << x << ", " << y;
        }
    }
}

// Each row is sampled at its middle (y = 16 i + 8) and at x 40, which is not a beat line, so only
// the row shade decides the colour.
TEST_F(BoardSurfaceTest, GreyRowsAreTheBlackKeysOfTheStartUpView) {
    Draw();
    std::vector<std::string> grey;
    for (int i = 0; i <= view.ViewLastRow(); ++i) {
        if (At(40, 16 * i + 8) == Grey) {
            grey.push_back(labels.RowNames[static_cast<std::size_t>(view.FirstRow() + i)]);
        }
    }
    EXPECT_EQ(grey, (std::vector<std::string>{"5A#", "5G#", "5F#", "5D#", "5C#", "4A#", "4G#",
                                              "4F#", "4D#", "4C#"}));
}

// Starting at step 1 the first beat step, 4, lies in column 3, so beat lines fall at x 48, 112,
// ...; sampling at y 1 and 399 shows they run the board's full height.
TEST_F(BoardSurfaceTest, FirstBeatLineFollowsTheFirstStep) {
    ShowFrom(1);
    Draw();
    for (int x = 0; x <= 640; x += 16) {
        const bool beat = x >= 48 && (x - 48) % 64 == 0;
        EXPECT_EQ(At(x, 1) == Beat, beat) << "x " << x;
        EXPECT_EQ(At(x, 399) == Beat, beat) << "x " << x;
    }
    EXPECT_NE(At(640, 5), Beat); // step 41 starts no beat
}

// A run is inset 2 pixels inside its cells: column 10 begins at x 160, so the bar runs from 162 to
// 16 x 14 - 2 = 222 and from y 82 to 94 in visible row 5.
TEST_F(BoardSurfaceTest, NoteRunIsOneBarInItsRow) {
    marks.InsertPos = 1000;
    PutNote(0, 10, 13, 60);
    Draw();
    EXPECT_EQ(BoundsOf(Red), (Bounds{162, 82, 222, 94, 61 * 13}));
}

// Steps 12 and 13 become columns 0 and 1, so the bar runs from x 2 to 30, 29 pixels wide, with the
// same inset as a run that starts in view.
TEST_F(BoardSurfaceTest, NoteStartedLeftOfTheViewIsDrawnFromColumn0) {
    marks.InsertPos = 1000;
    PutNote(0, 10, 13, 60);
    ShowFrom(12);
    Draw();
    EXPECT_EQ(BoundsOf(Red), (Bounds{2, 82, 30, 94, 29 * 13}));
}

// The run is cut at the last column, 39, ending at 640 - 2 = 638, so it is 157 pixels wide from x
// 482.
TEST_F(BoardSurfaceTest, NoteRunningPastTheViewEndsAtTheLastColumn) {
    marks.InsertPos = 1000;
    PutNote(0, 30, 60, 60);
    Draw();
    EXPECT_EQ(BoundsOf(Red), (Bounds{482, 82, 638, 94, 157 * 13}));
}

// The first note ends at 16 x 12 - 2 = 190 and the second starts at 16 x 12 + 2 = 194, which
// leaves x 191..193 empty; the counts are 29 and 13 pixels wide.
TEST_F(BoardSurfaceTest, TouchingNotesLeaveAThreePixelGap) {
    marks.InsertPos = 1000;
    PutNote(0, 10, 11, 60);
    PutNote(0, 12, 12, 60);
    Draw();
    EXPECT_EQ(At(190, 88), Red);
    EXPECT_EQ(At(191, 88), White);
    EXPECT_EQ(At(193, 88), White);
    EXPECT_EQ(At(194, 88), Red);
    EXPECT_EQ(BoundsOf(Red).Count, (29 + 13) * 13);
}

// Continuation cells with no start still form one run, drawn in row 60 from the first cell (x 82
// to 16 x 7 - 2 = 110) even though the next cell names row 62.
TEST_F(BoardSurfaceTest, RunTakesTheRowOfItsFirstVisibleCell) {
    marks.InsertPos = 1000;
    song.NoteGrid[0][5] = ContinuationCell(60);
    song.NoteGrid[0][6] = ContinuationCell(62);
    Draw();
    EXPECT_EQ(BoundsOf(Red), (Bounds{82, 82, 110, 94, 29 * 13}));
}

// Rows 54 and 80 lie just outside the visible rows 55..79.
TEST_F(BoardSurfaceTest, CellsOutsideTheEncodingAndRowsOutOfViewDrawNothing) {
    marks.InsertPos = 1000;
    const QImage plain = Plain();
    song.NoteGrid[0][3] = 500;
    song.NoteGrid[0][4] = -7;
    song.NoteGrid[0][5] = 1500;
    song.NoteGrid[0][6] = static_cast<Cell>(-1000);
    PutNote(0, 8, 9, 54);   // above the view
    PutNote(0, 12, 13, 80); // below the view
    Draw();
    EXPECT_EQ(surface.MusicBox(), plain);
}

// Tracks are drawn in order with the edit track last, so at column 12 track 5's shade covers track
// 3's, and at column 10 the edit track covers the other.
TEST_F(BoardSurfaceTest, EditTrackLiesOnTopInFullColourOthersPale) {
    marks.InsertPos = 1000;
    marks.EditTrack = 2;
    PutNote(1, 10, 10, 60);
    PutNote(2, 10, 10, 60);
    PutNote(3, 12, 12, 60);
    PutNote(5, 12, 12, 60);
    Draw();
    EXPECT_EQ(At(168, 88), TrackColors[2]);
    EXPECT_EQ(At(200, 88), TrackShades[5]); // track 5's pass comes after track 3's

    marks.EditTrack = 1;
    Draw();
    EXPECT_EQ(At(168, 88), TrackColors[1]);
    EXPECT_EQ(At(200, 88), TrackShades[5]);

    marks.EditTrack = 3;
    Draw();
    EXPECT_EQ(At(168, 88), TrackShades[2]);
    EXPECT_EQ(At(200, 88), TrackColors[3]);
}

// A hidden track is skipped even when it is the edit track (0 by default).
TEST_F(BoardSurfaceTest, HiddenTracksAreNotDrawn) {
    marks.InsertPos = 1000;
    PutNote(1, 10, 10, 60);
    PutNote(0, 12, 12, 60);
    marks.Hidden.set(1);
    Draw();
    EXPECT_EQ(At(168, 88), White);
    EXPECT_EQ(At(200, 88), Red);
    marks.Hidden.set(0); // even the edit track, should the caller hide it
    Draw();
    EXPECT_EQ(At(200, 88), White);
}

// Columns 5..7 span x 80 to 128, the grid line after column 7; the outline is on both those lines
// and on the top and bottom rows, and the hatch is laid over the plain board inside.
TEST_F(BoardSurfaceTest, HatchedSelectionCoversItsColumnsAndTheNextGridLine) {
    marks.InsertPos = 1000;
    const QImage plain = Plain();
    marks.SelStart = 5;
    marks.SelEnd = 7;
    Draw();
    const QImage& board = surface.MusicBox();
    for (int y = 0; y < 401; ++y) {
        for (int x = 0; x < 641; ++x) {
            Color expected = At(plain, x, y);
            if (x >= 80 && x <= 128) {
                if (x == 80 || x == 128 || y == 0 || y == 400 || IsHatchPixel(x, y)) {
                    expected = Blue;
                }
            }
            ASSERT_EQ(At(board, x, y), expected) << "at " << x << ", " << y;
        }
    }
}

// With the view at steps 100..139, both ends of the selection are beyond the view, so the box is
// clipped to the board and its outline falls on x 0 and x 640 over the full height.
TEST_F(BoardSurfaceTest, SelectionBeyondBothEdgesCoversTheWholeBoard) {
    marks.InsertPos = 1000;
    marks.SelStart = 0;
    marks.SelEnd = 999;
    ShowFrom(100);
    Draw();
    EXPECT_EQ(BoundsOf(Blue).Left, 0);
    EXPECT_EQ(BoundsOf(Blue).Right, 640);
    for (int y = 0; y < 401; ++y) {
        ASSERT_EQ(At(0, y), Blue);
        ASSERT_EQ(At(640, y), Blue);
    }
}

// The view shows steps 100..139: a selection ending at 99 or starting at 140 lies outside it, and
// -1 marks no selection, as does an end of -1.
TEST_F(BoardSurfaceTest, SelectionOutsideTheViewDrawsNothing) {
    marks.InsertPos = 1000;
    ShowFrom(100);
    const QImage plain = Plain();
    for (const auto& [start, end] :
         {std::pair{0, 99}, std::pair{140, 300}, std::pair{-1, -1}, std::pair{120, -1}}) {
        marks.SelStart = start;
        marks.SelEnd = end;
        Draw();
        EXPECT_EQ(surface.MusicBox(), plain) << start << ".." << end;
    }
}

// Column 39's box runs from x 624 to the closing line at 640; position 40 is past the last column
// and draws no marker.
TEST_F(BoardSurfaceTest, InsertionMarkerAtTheLastStepAndNoneBeyond) {
    marks.InsertPos = 39;
    Draw();
    const Bounds marker = BoundsOf(Red);
    EXPECT_EQ(std::tie(marker.Left, marker.Top, marker.Right, marker.Bottom),
              std::make_tuple(624, 0, 640, 400));
    for (int y = 0; y < 401; ++y) {
        ASSERT_EQ(At(624, y), Red);
        ASSERT_EQ(At(640, y), Red);
    }
    marks.InsertPos = 40;
    Draw();
    EXPECT_EQ(BoundsOf(Red).Count, 0);
}

// Blended, the selection covers x 80..128, its closing grid line included, while the marker covers
// only its column, 624..639. The plain board carries the same notes, so the blend is checked over
// notes as well.
TEST_F(BoardSurfaceTest, BlendedOverlaysMixSourceAndBoard) {
    marks.InsertPos = 39;
    marks.SelStart = 5;
    marks.SelEnd = 7;
    marks.EditTrack = 1;
    for (int t = 0; t < TrackCount; ++t) {
        PutNote(t, 5 + (t % 3), 5 + (t % 3), 56 + 2 * t); // visible rows 1, 3, ..., 15
    }
    const QImage plain = Plain(true);
    Draw(true);
    const QImage& board = surface.MusicBox();
    for (int y = 0; y < 401; ++y) {
        for (int x = 0; x < 641; ++x) {
            const Color beneath = At(plain, x, y);
            Color expected = beneath;
            if (x >= 80 && x <= 128) {
                expected = tolvane::Blend(Blue, beneath);
            } else if (x >= 624 && x <= 639) {
                expected = tolvane::Blend(Red, beneath);
            }
            ASSERT_EQ(At(board, x, y), expected) << "at " << x << ", " << y;
        }
    }
    // The blend of the board's own colours, worked out by hand.
    EXPECT_EQ(At(96, 8), (Color{155, 155, 255}));  // white
    EXPECT_EQ(At(96, 40), (Color{136, 136, 236})); // grey, row 57 (5A#)
    EXPECT_EQ(At(128, 8), (Color{41, 124, 255}));  // beat line
    EXPECT_EQ(At(630, 8), (Color{255, 155, 155})); // white under the marker
    EXPECT_EQ(At(640, 8), Beat);                   // the closing line stays outside the marker
}

// The marker at column 0 blends over the beat line at x 0 (red over 68, 204, 255 gives 141, 124,
// 155) and stops before x 16.
TEST_F(BoardSurfaceTest, BlendedMarkerOverABeatLine) {
    Draw(true);
    EXPECT_EQ(At(0, 8), (Color{141, 124, 155}));
    EXPECT_EQ(At(15, 8), (Color{255, 155, 155}));
    EXPECT_EQ(At(16, 8), White);
}

// The marker is blended over the already blended selection, which covers x 0..176 (16 x 11);
// stepping y by 7 keeps the scan short.
TEST_F(BoardSurfaceTest, BlendedMarkerInsideASelectionBlendsOverIt) {
    marks.SelStart = 0;
    marks.SelEnd = 10;
    marks.InsertPos = 3;
    const QImage plain = Plain(true);
    Draw(true);
    for (int y = 0; y < 401; y += 7) {
        for (int x = 0; x < 641; ++x) {
            const Color beneath = At(plain, x, y);
            Color expected = beneath;
            if (x <= 176) {
                expected = tolvane::Blend(Blue, expected);
            }
            if (x >= 48 && x <= 63) {
                expected = tolvane::Blend(Red, expected);
            }
            ASSERT_EQ(At(x, y), expected) << "at " << x << ", " << y;
        }
    }
}

// A 657 x 417 board is 41 columns and 26 rows of 16 pixels plus the closing line; x 656 is the
// grid line of step 41, which is not a beat.
TEST_F(BoardSurfaceTest, DrawBoardFollowsAResizedView) {
    view.FitToInnerSize(726, 581);
    Draw();
    EXPECT_EQ(surface.Width(), 657);
    EXPECT_EQ(surface.Height(), 417);
    EXPECT_EQ(surface.MusicBox().size(), QSize(657, 417));
    EXPECT_EQ(At(656, 5), White); // step 41 starts no beat
}

// The back buffer is made by the first copy that needs it, at that copy's size: a strip costs a
// strip, only the box costs a second board image, and a resize lets it go.
TEST_F(BoardSurfaceTest, TheBackBufferIsSizedToTheCopyThatNeedsIt) {
    // A row strip is 15 pixel rows, a column strip 17 pixels wide; column 40 starts at x 640, so
    // only one pixel column is left after clipping.
    Draw();
    EXPECT_TRUE(surface.SwapScreen().isNull());
    surface.PutRow(2); // nothing taken yet: nothing put back
    const struct {
        const char* copy;
        void (BoardSurface::*get)(int);
        int arg;
        QSize size;
    } cases[] = {
        {"row strip", &BoardSurface::GetRow, 5, QSize(641, 15)},
        {"column strip", &BoardSurface::GetColumn, 3, QSize(17, 401)},
        {"the clipped column right of the view", &BoardSurface::GetColumn, 40, QSize(1, 401)},
        {"row strip again", &BoardSurface::GetRow, 24, QSize(641, 15)},
    };
    for (const auto& c : cases) {
        (surface.*c.get)(c.arg);
        EXPECT_EQ(surface.SwapScreen().size(), c.size) << c.copy;
    }
    surface.GetBox();
    EXPECT_EQ(surface.SwapScreen().size(), QSize(641, 401));
    view.FitToInnerSize(726, 581);
    Draw();
    EXPECT_TRUE(surface.SwapScreen().isNull());
}

// Row 5's strip covers y 80..94, so the preview inside it is undone, while the green line at y 95
// lies outside the strip and survives PutRow.
TEST_F(BoardSurfaceTest, RowStripRoundTripRestoresFifteenPixelRows) {
    PutNote(0, 3, 6, 60);
    Draw();
    const QImage before = surface.MusicBox().copy();

    surface.GetRow(5);
    surface.FillBox(16 * 3 + 1, 16 * 5 + 1, 16 * 9 + 14, 16 * 5 + 14, BoardBackColor);
    surface.OutlineBox(16 * 3 + 2, 16 * 5 + 2, 16 * 9 + 14, 16 * 5 + 14, TrackColors[0]);
    surface.FillBox(0, 16 * 5 + 15, 640, 16 * 5 + 15, Green); // below the strip
    surface.PutRow(5);

    for (int y = 0; y < 401; ++y) {
        for (int x = 0; x < 641; ++x) {
            const Color expected = y == 95 ? Green : At(before, x, y);
            ASSERT_EQ(At(x, y), expected) << "at " << x << ", " << y;
        }
    }
}

TEST_F(BoardSurfaceTest, BoxRoundTripRestoresTheBoard) {
    Draw();
    const QImage before = surface.MusicBox().copy();
    surface.GetBox();
    surface.OutlineBox(16 * 4, 0, 16 * 9 + 16, 400, Blue);
    ASSERT_NE(surface.MusicBox(), before);
    surface.PutBox();
    EXPECT_EQ(surface.MusicBox(), before);
}

// Column 3's box runs from x 48 to 64; pixels between hatch lines keep the board, and the marker
// at (0, 0) is left alone.
TEST_F(BoardSurfaceTest, HatchedCursorAndItsColumnPutBack) {
    PutNote(0, 3, 3, 60);
    Draw();
    const QImage before = surface.MusicBox().copy();

    surface.GetColumn(3);
    surface.DrawPlayCursor(3, false);
    for (int y = 0; y < 401; ++y) {
        ASSERT_EQ(At(48, y), Green);
        ASSERT_EQ(At(64, y), Green);
        ASSERT_EQ(At(47, y), At(before, 47, y));
        ASSERT_EQ(At(65, y), At(before, 65, y));
    }
    EXPECT_EQ(At(51, 1), At(before, 51, 1)); // between hatch lines
    EXPECT_EQ(At(50, 1), At(before, 50, 1));
    EXPECT_EQ(At(49, 9), Green);  // x - y = 40
    EXPECT_EQ(At(54, 9), Green);  // x + y + 1 = 64
    EXPECT_EQ(At(56, 16), Green); // x - y = 40
    EXPECT_EQ(At(0, 0), Red);     // the marker is elsewhere

    surface.PutColumn(3);
    EXPECT_EQ(surface.MusicBox(), before);
}

// Blended, the cursor covers only the column's 16 pixels, x 32..47, leaving the grid lines at 31
// and 48 untouched.
TEST_F(BoardSurfaceTest, BlendedCursorAndItsColumnPutBack) {
    marks.InsertPos = 1000;
    Draw(true);
    const QImage before = surface.MusicBox().copy();

    surface.GetColumn(2);
    surface.DrawPlayCursor(2, true);
    EXPECT_EQ(At(32, 8), tolvane::Blend(Green, White));
    EXPECT_EQ(At(32, 8), (Color{155, 255, 155}));
    EXPECT_EQ(At(47, 400), (Color{155, 255, 155}));
    EXPECT_EQ(At(48, 8), White);
    EXPECT_EQ(At(31, 8), White);

    surface.PutColumn(2);
    EXPECT_EQ(surface.MusicBox(), before);
}

// Column -1 spans x -16..0 and column 40 spans 640..656, so each leaves one clipped pixel column;
// columns -30 and 300 lie wholly outside the board and change nothing.
TEST_F(BoardSurfaceTest, CursorColumnsAtTheEdgesAreClipped) {
    marks.InsertPos = 1000;
    Draw();
    const QImage before = surface.MusicBox().copy();

    surface.GetColumn(-1);
    surface.DrawPlayCursor(-1, false); // touches only the first pixel column
    EXPECT_EQ(BoundsOf(Green), (Bounds{0, 0, 0, 400, 401}));
    surface.PutColumn(-1);
    EXPECT_EQ(surface.MusicBox(), before);

    surface.GetColumn(40);
    surface.DrawPlayCursor(40, false); // step 1000 while the view ends at 999
    EXPECT_EQ(BoundsOf(Green), (Bounds{640, 0, 640, 400, 401}));
    surface.PutColumn(40);
    EXPECT_EQ(surface.MusicBox(), before);

    surface.DrawPlayCursor(-30, true);
    surface.DrawPlayCursor(300, false);
    EXPECT_EQ(surface.MusicBox(), before);
}

// The outline's top and left sides fall off the board, leaving 11 + 11 - 1 = 21 pixels along x 10
// and y 10; the fills keep 6 x 6 = 36 and 11 x 6 = 66 pixels.
TEST_F(BoardSurfaceTest, PreviewBoxesAreClippedToTheBoard) {
    marks.InsertPos = 1000;
    Draw();
    surface.OutlineBox(-5, -5, 10, 10, Blue);
    EXPECT_EQ(BoundsOf(Blue), (Bounds{0, 0, 10, 10, 21}));
    surface.FillBox(635, 395, 700, 500, Green);
    EXPECT_EQ(BoundsOf(Green), (Bounds{635, 395, 640, 400, 36}));
    surface.FillBox(30, 40, 20, 35, Red); // corners in either order
    EXPECT_EQ(BoundsOf(Red), (Bounds{20, 35, 30, 40, 66}));
}

// At ratio 2 each board pixel is a 2 x 2 block: the note's 162..222 becomes 324..445, 122 x 26
// device pixels, and the beat line at board x 64 fills device columns 128 and 129.
TEST_F(BoardSurfaceTest, HighDensityBoardIsDrawnInWholeDevicePixels) {
    surface.Resize(view.W(), view.H(), 2.0);
    PutNote(0, 10, 13, 60);
    marks.InsertPos = 1000;
    Draw();
    const QImage& image = surface.MusicBox();
    ASSERT_EQ(image.size(), QSize(1282, 802));
    EXPECT_EQ(image.devicePixelRatio(), 2.0);
    EXPECT_EQ(BoundsOf(Red), (Bounds{324, 164, 445, 189, 122 * 26}));
    EXPECT_EQ(At(128, 0), Beat);
    EXPECT_EQ(At(129, 801), Beat);
    EXPECT_EQ(At(130, 0), White);
    std::set<std::tuple<int, int, int>> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const Color c = At(x, y);
            colours.insert({c.R, c.G, c.B});
        }
    }
    // Only the four flat colours appear, so no edge is smoothed into a mixed shade.
    EXPECT_EQ(colours.size(), 4u); // white, grey, beat lines, the note: no smoothing
}

// Board x 80 starts at device 160, and the beat line at board x 128 covers device 256 and 257 down
// to the last device row, 801.
TEST_F(BoardSurfaceTest, HighDensityBlendedSelectionCoversWholeDevicePixels) {
    surface.Resize(view.W(), view.H(), 2.0);
    marks.InsertPos = 1000;
    marks.SelStart = 5;
    marks.SelEnd = 7;
    Draw(true);
    EXPECT_EQ(At(159, 2), White);
    EXPECT_EQ(At(160, 2), (Color{155, 155, 255}));
    EXPECT_EQ(At(256, 801), (Color{41, 124, 255})); // the beat line at board x 128
    EXPECT_EQ(At(257, 2), (Color{41, 124, 255}));
    EXPECT_EQ(At(258, 2), White);
}

// 641 x 1.5 and 401 x 1.5 round to 962 x 602; the columns and rows include those clipped at or
// beyond the edges, and the cursor alternates between blended and hatched, so each strip has to
// cover everything drawn even where board pixels meet device pixels unevenly.
TEST_F(BoardSurfaceTest, CopiesRoundTripAtAFractionalRatio) {
    surface.Resize(view.W(), view.H(), 1.5);
    PutNote(0, 3, 8, 60);
    Draw();
    ASSERT_EQ(surface.MusicBox().size(), QSize(962, 602));
    const QImage before = surface.MusicBox().copy();

    for (const int col : {-1, 0, 7, 39, 40}) {
        surface.GetColumn(col);
        surface.DrawPlayCursor(col, col % 2 == 0);
        surface.PutColumn(col);
        ASSERT_EQ(surface.MusicBox(), before) << "column " << col;
    }
    for (const int row : {-1, 0, 5, 24, 25}) {
        surface.GetRow(row);
        surface.FillBox(0, 16 * row + 1, 640, 16 * row + 14, Green);
        surface.PutRow(row);
        ASSERT_EQ(surface.MusicBox(), before) << "row " << row;
    }
}

} // namespace
} // namespace tolvane
