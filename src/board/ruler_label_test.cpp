/*
 * Checks where LayoutRuler puts beat numbers at Actual Size: for a view starting mid-beat, for the
 * start-up view, and for a wide view scrolled to the grid's end.
 */
#include "board/ruler_label.h"

#include "board/view_model.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(LayoutRulerTest, LabelsTheBeatsInViewFromFirstStep3) {
    ViewModel view;
    // A bar value is the first step plus the bias, so adding the bias makes step 3 the first in
    // view.
    view.HScrollChanged(3 + view.HScrollBias());
    ASSERT_EQ(view.FirstStep(), 3);

    const std::vector<RulerLabel> labels = LayoutRuler(view);

    ASSERT_EQ(labels.size(), 10u);
    for (int k = 0; k < 10; ++k) {
        // Steps 3 to 42 are in view. The multiples of 4 from 4 to 40 fall in columns 1, 5, ...,
        // 37, which are 64 pixels apart.
        EXPECT_EQ(labels[static_cast<std::size_t>(k)].Left, 56 + 64 * k);
        EXPECT_EQ(labels[static_cast<std::size_t>(k)].Caption, std::to_string(k + 1));
    }
    EXPECT_EQ(labels.back().Left, 632);
}

TEST(LayoutRulerTest, StartUpViewGivesTheDesignLabels) {
    const std::vector<RulerLabel> labels = LayoutRuler(ViewModel{});
    ASSERT_EQ(labels.size(), 10u);
    EXPECT_EQ(labels.front(), (RulerLabel{40, "0"}));
    EXPECT_EQ(labels.back(), (RulerLabel{40 + 9 * 64, "9"}));
}

TEST(LayoutRulerTest, AWideViewGetsALabelForEveryBeat) {
    ViewModel view;
    view.FitToInnerSize(70 + 16 * 236, 700); // a 4K screen
    view.HScrollChanged(view.ScrollBars().Horizontal.Max);
    // 236 columns end at step 999, so the first step is 999 - 235 = 764.
    ASSERT_EQ(view.FirstStep(), 764);

    const std::vector<RulerLabel> labels = LayoutRuler(view);

    // The multiples of 4 from 764 (beat 191) to 996 (beat 249) make 59 labels.
    ASSERT_EQ(labels.size(), 59u);
    EXPECT_EQ(labels.front(), (RulerLabel{40, "191"}));
    EXPECT_EQ(labels.back(), (RulerLabel{(996 - 764) * 16 + 40, "249"}));
}

} // namespace
} // namespace tolvane
