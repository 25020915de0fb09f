// The play cursor on the board and the view following it, hatched and blended.

#include "shell/play_window_fixture.h"

namespace tolvane::play_window {
namespace {

class PlayCursorTest : public PlayWindowTest, public testing::WithParamInterface<bool> {
protected:
    PlayCursorTest() {
        if (GetParam()) {
            window.Menu().mUseAlphaBlending->trigger();
        }
        ResizeInner(710, 565); // 40 columns (the window's smallest), 25 rows
    }

    // A song the view can page through: a note in view on every track, up to `lastStep`.
    void OpenBusySong(int lastStep) {
        Song song;
        for (int t = 0; t < TrackCount; ++t) {
            for (int s = t; s + 2 <= lastStep; s += 9) {
                PutNote(song, t, 56 + 2 * t, s, s + 2, t * 3);
            }
        }
        PutNote(song, 0, 60, lastStep, lastStep, 0);
        Open(song);
    }
};

TEST_P(PlayCursorTest, TheCursorMovesColumnByColumnAndTheViewPagesAtTheRightEdge) {
    ASSERT_EQ(board.View().ViewLastCol(), 39);
    OpenBusySong(120);
    const QImage before = board.Surface().MusicBox().copy();
    ClickPlay();
    ExpectNoCursor();
    EXPECT_EQ(board.Surface().MusicBox(), before);
    for (int step = 0; step <= 85; ++step) {
        SCOPED_TRACE(step);
        Step();
        const int first = step < 40 ? 0 : step < 80 ? 40 : 80;
        ASSERT_EQ(board.View().FirstStep(), first);
        EXPECT_EQ(Bar("HScroll1")->value(), first + 20);
        EXPECT_EQ(FirstRulerLabel(), QStringLiteral("%1@40").arg(first / 4));
        ExpectCursorAt(step - first);
        if (step == 39) {
            EXPECT_EQ(board.CursorCol(), 39); // the last column: not put back, the page redraws
        }
    }
    ClickStop();
    Step();
    ExpectCursorAt(86 - 80);
    Step();
    EXPECT_FALSE(window.PlayInProgress());
    ExpectNoCursor(); // the end-of-play redraw removes the last cursor
}

TEST_P(PlayCursorTest, NearTheEndTheViewStaysAtStep999AndStep1000TouchesOnlyTheLastPixelColumn) {
    OpenBusySong(1000);
    Bar("HScroll1")->setSliderPosition(940 + 20);
    ClickRuler(0);
    ASSERT_EQ(window.Edit().InsertPos, 940);
    ClickPlay();
    for (int step = 940; step <= 1000; ++step) {
        SCOPED_TRACE(step);
        Step();
        const int first = step < 980 ? 940 : 960;
        ASSERT_EQ(board.View().FirstStep(), first);
        EXPECT_EQ(board.View().LastStep(), first + 39);
        ExpectCursorAt(step - first);
    }
    // Step 1000 lies right of the view: only the board's last pixel column shows the cursor.
    const QImage& image = board.Surface().MusicBox();
    const QImage clean = CleanBoard();
    const int W = image.width();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < W - 1; ++x) {
            ASSERT_EQ(image.pixel(x, y), clean.pixel(x, y)) << x << ", " << y;
        }
        ASSERT_EQ(image.pixel(W - 1, y),
                  GetParam() ? Blended(Green, clean.pixel(W - 1, y)) : Green);
    }
    PlayToEnd();
    ExpectNoCursor();
}

TEST_P(PlayCursorTest, AViewScrolledBackJumpsToThePlayPositionAtTheNextStep) {
    OpenBusySong(120);
    ClickPlay();
    for (int step = 0; step <= 45; ++step) {
        Step();
    }
    ASSERT_EQ(board.View().FirstStep(), 40);
    Bar("HScroll1")->triggerAction(QScrollBar::SliderPageStepSub); // steps 0 to 39
    ASSERT_EQ(board.View().FirstStep(), 0);
    ExpectNoCursor(); // the scroll redrew the board
    Step();           // step 46
    EXPECT_EQ(board.View().FirstStep(), 46);
    EXPECT_EQ(FirstRulerLabel(), QStringLiteral("12@72"));
    ExpectCursorAt(0);
    Step();
    ExpectCursorAt(1);

    // Scrolled back only a little, the play position stays in view: no jump.
    Bar("HScroll1")->triggerAction(QScrollBar::SliderSingleStepSub);
    ASSERT_EQ(board.View().FirstStep(), 45);
    Step(); // step 48
    EXPECT_EQ(board.View().FirstStep(), 45);
    ExpectCursorAt(3);

    // Rows scrolled: the next cursor stands on the redrawn board.
    Bar("VScroll1")->triggerAction(QScrollBar::SliderSingleStepAdd);
    ASSERT_EQ(board.View().FirstRow(), 56);
    Step(); // step 49
    ExpectCursorAt(4);
    ClickStop();
    PlayToEnd();
}

TEST_P(PlayCursorTest, AViewScrolledAheadStaysUntilThePlayPositionHasPassedItsRightEdge) {
    OpenBusySong(120);
    ClickPlay();
    Step();
    Step();                                                        // step 1
    Bar("HScroll1")->triggerAction(QScrollBar::SliderPageStepAdd); // steps 40 to 79
    ASSERT_EQ(board.View().FirstStep(), 40);
    for (int step = 2; step <= 80; ++step) {
        SCOPED_TRACE(step);
        Step();
        const int first = step < 80 ? 40 : 80;
        ASSERT_EQ(board.View().FirstStep(), first);
        ExpectCursorAt(step - first);
        if (step == 39 && !GetParam()) {
            // One column left of the view, only the hatched frame's right edge reaches the board.
            EXPECT_EQ(board.Surface().MusicBox().pixel(0, 100), Green);
        }
    }
    ClickStop();
    PlayToEnd();
}

TEST_P(PlayCursorTest, AResizeDuringPlayDrawsTheNextCursorWithTheNewGeometry) {
    OpenBusySong(120);
    ClickPlay();
    for (int step = 0; step <= 10; ++step) {
        Step();
    }
    ResizeInner(70 + 16 * 50, 165 + 16 * 30); // 50 columns, 30 rows
    ASSERT_EQ(board.View().ViewLastCol(), 49);
    ASSERT_EQ(board.View().ViewLastRow(), 29);
    ExpectNoCursor();
    Step(); // step 11
    ExpectCursorAt(11);
    Step();
    ExpectCursorAt(12);

    ResizeInner(710, 565);
    Step(); // step 13 is still in view
    ExpectCursorAt(13);
    ClickStop();
    PlayToEnd();
}

TEST_P(PlayCursorTest, SwitchingTheOptionDuringPlayDrawsTheNextCursorInTheNewStyle) {
    OpenBusySong(120);
    ClickPlay();
    Step(); // the cursor over the insertion marker, whose two styles differ
    window.Menu().mUseAlphaBlending->trigger();
    ASSERT_NE(board.UseAlpha(), GetParam());
    ExpectNoCursor(); // the whole board in the new style
    for (int step = 1; step <= 3; ++step) {
        Step();
        ExpectCursorAt(step);
    }
    window.Menu().mUseAlphaBlending->trigger();
    Step();
    ExpectCursorAt(4);
    ClickStop();
    PlayToEnd();
}

TEST_P(PlayCursorTest, ARedrawWhilePlayIsFinishingIsNotUndoneByTheLastStepsCursor) {
    OpenBusySong(120);
    ClickPlay();
    for (int step = 0; step <= 2; ++step) {
        Step();
    }
    ClickStop();
    // The cursor stands over a note of track 3; hiding the track redraws the board without it.
    QTest::mouseClick(Button("TrackHide_2"), Qt::LeftButton);
    ASSERT_TRUE(window.Edit().IsHidden(2));
    ExpectNoCursor();
    Step(); // step 3, the one being waited for
    ExpectCursorAt(3);
    Step();
    ExpectNoCursor();
}

INSTANTIATE_TEST_SUITE_P(BothStyles, PlayCursorTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& param) {
                             return param.param ? std::string("Blended") : std::string("Hatched");
                         });

} // namespace
} // namespace tolvane::play_window
