#include "document/song_history.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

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
    EXPECT_EQ(history.Undo(WithTempo(90)), WithTempo(100));
}

TEST(SongHistoryTest, PastItsLimitTheOldestStepGoes) {
    SongHistory history(3);
    for (int tempo = 21; tempo <= 25; ++tempo) {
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

} // namespace
} // namespace tolvane
