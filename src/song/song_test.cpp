/*
 * Tests for the song's grid clearing, the end search over the tracks that are not hidden, and the
 * continuation repair on one track or on all tracks.
 */
#include "song/song.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(SongTest, ClearGridEmptiesCellsAndKeepsInstrumentsAndTempo) {
    Song song;
    song.NoteGrid[3][500] = 60;
    song.InstGrid[3][500] = 40;
    song.TrackInst[3] = 40;
    song.Tempo = 200;

    song.ClearGrid();

    for (int t = 0; t < TrackCount; ++t) {
        for (int s = 0; s < StepCount; ++s) {
            ASSERT_EQ(song.NoteGrid[t][s], EmptyCell);
            ASSERT_EQ(song.InstGrid[t][s], 0);
        }
    }
    EXPECT_EQ(song.TrackInst[3], 40);
    EXPECT_EQ(song.Tempo, 200);
    // An empty grid gives an end of 0, the same result as a note at step 0 alone.
    EXPECT_EQ(FindSongEnd(song, {}), 0);
}

struct SongEndCase {
    const char* name;
    int track;
    int step;
    Cell cell;
    TrackSet hidden;
    int expected;
};

// Lets gtest print a failing case by its name rather than by its bytes.
void PrintTo(const SongEndCase& c, std::ostream* os) {
    *os << c.name;
}

class FindSongEndTest : public testing::TestWithParam<SongEndCase> {};

TEST_P(FindSongEndTest, FindsLastNoteCellOfVisibleTracks) {
    const SongEndCase& c = GetParam();
    Song song;
    song.NoteGrid[c.track][c.step] = c.cell;
    EXPECT_EQ(FindSongEnd(song, c.hidden), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindSongEndTest,
    testing::Values(SongEndCase{"OnlyStepZero", 0, 0, 60, {}, 0},
                    SongEndCase{"StepThousand", 5, 1000, 1060, {}, 1000},
                    SongEndCase{"RowZeroIsANote", 2, 17, 0, {}, 17},
                    SongEndCase{"ContinuationCounts", 7, 300, 1000, {}, 300},
                    SongEndCase{"HiddenTrackIgnored", 4, 900, 12, TrackSet{0b00010000}, 0},
                    SongEndCase{"OtherTrackHidden", 4, 900, 12, TrackSet{0b00000001}, 900},
                    SongEndCase{"ValueOutsideEncodingIsEmpty", 1, 999, 500, {}, 0}),
    [](const testing::TestParamInfo<SongEndCase>& p) { return p.param.name; });

TEST(SongTest, SongEndIsTheLatestOverTracks) {
    Song song;
    song.NoteGrid[0][10] = 5;
    song.NoteGrid[1][40] = 5;
    song.NoteGrid[1][41] = 1005;
    song.NoteGrid[2][20] = 5;
    EXPECT_EQ(FindSongEnd(song, {}), 41);
    // Bit 1 hides track 1, which removes steps 40 and 41 and leaves track 2's note at step 20 as
    // the end.
    EXPECT_EQ(FindSongEnd(song, TrackSet{0b010}), 20);
}

TEST(SongTest, RepairTurnsOnlyContinuationsIntoStarts) {
    struct Case {
        Cell before;
        Cell after;
    };
    // Continuations from 1000 to 1127 lose their base; empty cells, starts and the values 500 and
    // 1500, which lie outside the encoding, stay unchanged.
    const Case cases[] = {{-1, -1},   {0, 0},      {127, 127}, {1000, 0},
                          {1067, 67}, {1127, 127}, {500, 500}, {1500, 1500}};
    for (const Case& c : cases) {
        Song song;
        song.NoteGrid[2][10] = c.before;
        song.InstGrid[2][10] = 33;
        song.NoteGrid[2][11] = 1000 + 67;
        RepairContinuation(song, 2, 10);
        EXPECT_EQ(song.NoteGrid[2][10], c.after) << "before " << c.before;
        EXPECT_EQ(song.InstGrid[2][10], 33);
        EXPECT_EQ(song.NoteGrid[2][11], 1067) << "the cells after the repaired one stay";
    }
}

TEST(SongTest, RepairOutsideTheGridChangesNothing) {
    Song song;
    song.NoteGrid[0][1000] = 1010;
    const Song before = song;
    // Step 1001, step -1 and track 8 each lie one past an edge of the grid.
    RepairContinuation(song, 0, 1001);
    RepairContinuation(song, 0, -1);
    RepairContinuation(song, 8, 5);
    EXPECT_EQ(song, before);
}

TEST(SongTest, RepairOverTracksSkipsTheGivenOnes) {
    Song song;
    for (int t = 0; t < TrackCount; ++t) {
        song.NoteGrid[t][3] = 1050;
    }
    // Bits 1 and 7 mark tracks 1 and 7 as skipped, so only those tracks keep their continuation.
    RepairContinuations(song, 3, TrackSet{0b10000010});
    for (int t = 0; t < TrackCount; ++t) {
        EXPECT_EQ(song.NoteGrid[t][3], (t == 1 || t == 7) ? 1050 : 50) << "track " << t;
    }
}

} // namespace
} // namespace tolvane
