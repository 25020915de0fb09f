/*
 * Tests SongHistory with songs told apart by tempo or by one grid cell: two changes walked back
 * and forth, a record that changes nothing, redo ended by a new change, the limit dropping the
 * oldest steps, Clear, and merge keys that join runs, split on another key or step, and leave no
 * step when a run comes back.
 */
#include "document/song_history.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

// Songs that differ only in tempo keep the snapshots easy to compare; every other field keeps the
// value a default Song gives it.
Song WithTempo(int tempo) {
    Song song;
    song.Tempo = static_cast<std::int16_t>(tempo);
    return song;
}

TEST(SongHistoryTest, UndoAndRedoWalkTheChangesBothWays) {
    SongHistory history;
    const Song a = WithTempo(100);
    Song b = a;
    b.NoteGrid[2][10] = 60;
    Song c = b;
    c.TrackInst[2] = 40;
    ASSERT_TRUE(history.Record(a, b, "Draw Note"));
    ASSERT_TRUE(history.Record(b, c, "Instrument"));
    EXPECT_EQ(history.UndoLabel(), "Instrument");

    EXPECT_EQ(history.Undo(c), b);
    EXPECT_EQ(history.RedoLabel(), "Instrument");
    EXPECT_EQ(history.UndoLabel(), "Draw Note");
    EXPECT_EQ(history.Undo(b), a);
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.Undo(a));

    // Redo takes the song now shown and gives the next one forward, so a, b and c come back in
    // order.
    EXPECT_EQ(history.Redo(a), b);
    EXPECT_EQ(history.Redo(b), c);
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.UndoCount(), 2u);
}

TEST(SongHistoryTest, AChangeThatChangesNothingIsNotAStep) {
    SongHistory history;
    EXPECT_FALSE(history.Record(WithTempo(120), WithTempo(120), "Paste"));
    EXPECT_FALSE(history.CanUndo());
}

TEST(SongHistoryTest, ANewChangeEndsTheRedos) {
    SongHistory history;
    history.Record(WithTempo(100), WithTempo(110), "Tempo");
    history.Undo(WithTempo(110));
    ASSERT_TRUE(history.CanRedo());
    history.Record(WithTempo(100), WithTempo(90), "Tempo");
    EXPECT_FALSE(history.CanRedo());
    // The undo stack holds the snapshot of 100, taken before the second change.
    EXPECT_EQ(history.Undo(WithTempo(90)), WithTempo(100));
}

TEST(SongHistoryTest, PastItsLimitTheOldestStepGoes) {
    SongHistory history(3);
    for (int tempo = 21; tempo <= 25; ++tempo) {
        // Five changes from 20 up to 25 with limit 3: the steps holding 20 and 21 are dropped,
        // leaving those holding 22, 23 and 24.
        history.Record(WithTempo(tempo - 1), WithTempo(tempo), "Tempo " + std::to_string(tempo));
    }
    EXPECT_EQ(history.UndoCount(), 3u);
    Song song = WithTempo(25);
    while (history.CanUndo()) {
        song = *history.Undo(song);
    }
    EXPECT_EQ(song.Tempo, 22) << "the changes to 21 and 22 were dropped";
}

TEST(SongHistoryTest, ClearForgetsBothWays) {
    SongHistory history;
    history.Record(WithTempo(100), WithTempo(110), "Tempo");
    history.Record(WithTempo(110), WithTempo(120), "Tempo");
    history.Undo(WithTempo(120));
    history.Clear();
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.UndoLabel(), "");
}

TEST(SongHistoryTest, ChangesOfOneKeyInARowAreOneStep) {
    SongHistory history;
    history.Record(WithTempo(100), WithTempo(101), "Tempo");
    ASSERT_TRUE(history.Record(WithTempo(101), WithTempo(102), "Volume", "volume 3"));
    ASSERT_TRUE(history.Record(WithTempo(102), WithTempo(103), "Volume", "volume 3"));
    ASSERT_TRUE(history.Record(WithTempo(103), WithTempo(104), "Volume", "volume 3"));
    // The tempo step plus one merged step for the three volume 3 changes, whose snapshot is 101.
    EXPECT_EQ(history.UndoCount(), 2u);
    history.Record(WithTempo(104), WithTempo(105), "Volume", "volume 4"); // another key
    history.Record(WithTempo(105), WithTempo(106), "Volume", "volume 4");
    history.Record(WithTempo(106), WithTempo(107), "Tempo");
    history.Record(WithTempo(107), WithTempo(108), "Volume", "volume 4"); // the run was broken
    // The steps hold 100, 101, 104 (the volume 4 run from 104 to 106), 106 (tempo) and 107 (volume
    // 4 again after the break).
    EXPECT_EQ(history.UndoCount(), 5u);
    EXPECT_EQ(history.Undo(WithTempo(108)), WithTempo(107));
    EXPECT_EQ(history.Undo(WithTempo(107)), WithTempo(106));
    EXPECT_EQ(history.Undo(WithTempo(106)), WithTempo(104));
    EXPECT_EQ(history.Undo(WithTempo(104)), WithTempo(101));

    // After an undo a change of the same key is a step of its own.
    history.Record(WithTempo(101), WithTempo(90), "Volume", "volume 3");
    // A redo is pending here, so the record cannot merge; it also empties redo.
    EXPECT_EQ(history.Undo(WithTempo(90)), WithTempo(101));
}

TEST(SongHistoryTest, ARunBackToWhereItBeganLeavesNoStep) {
    SongHistory history;
    history.Record(WithTempo(100), WithTempo(101), "Velocity", "note 1");
    // The second change ends on the run's first snapshot, so the step is removed, yet Record still
    // returns true.
    EXPECT_TRUE(history.Record(WithTempo(101), WithTempo(100), "Velocity", "note 1"));
    EXPECT_FALSE(history.CanUndo());
}

} // namespace
} // namespace tolvane
