#include "board/board_layout.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

// The start-up board of 40 columns and 25 rows is 641 x 401 pixels; everything around it follows
// its size.
TEST(BoardLayoutTest, TheWidgetsAroundTheStartUpBoard) {
    const BoardLayout layout = LayoutAroundBoard(641, 401);
    EXPECT_EQ(layout.MusicBox, (PixelRect{40, 136, 641, 401}));
    EXPECT_EQ(layout.TopBarOverlay, (PixelRect{40, 120, 640, 17}));
    EXPECT_EQ(layout.Shape1, (PixelRect{8, 136, 675, 403}));
    EXPECT_EQ(layout.Shape2, (PixelRect{40, 120, 661, 17}));
    EXPECT_EQ(layout.SideBar, (PixelRect{8, 136, 33, 421}));
    EXPECT_EQ(layout.HScroll1, (PixelRect{40, 540, 643, 17}));
    EXPECT_EQ(layout.VScroll1, (PixelRect{684, 136, 17, 401}));
}

} // namespace
} // namespace tolvane
