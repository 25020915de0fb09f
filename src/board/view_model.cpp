/*
 * Moves the board's window over the song grid. FitToInnerSize counts the whole columns and rows
 * the inner size holds, recomputes the scroll biases, and re-clamps the first step and row through
 * ShowFromStep and ShowFromRow; every other move also ends in those two. Zoom and ZoomToSteps
 * replace the cell sizes and then refit, so viewLastCol_ and the biases are current before the
 * view is placed. The scroll bars carry the first step (or row) plus the bias, and the scroll
 * handlers subtract it again.
 */
#include "board/view_model.h"

#include <algorithm>

namespace tolvane {

void ViewModel::FitToInnerSize(int innerWidth, int innerHeight) {
    innerWidth_ = innerWidth;
    innerHeight_ = innerHeight;
    // More columns or rows than the grid holds would push FirstStep or FirstRow below 0. Step 1000
    // is never shown at Actual Size; narrower zooms may show the whole grid.
    const int lastCol =
        cells_.Columns.Sixteenths() < CellScale::Actual ? LastGridStep : LastViewStep;
    viewLastCol_ =
        std::clamp(cells_.Columns.CellsIn(innerWidth - WidthBesideCells) - 1, 0, lastCol);
    viewLastRow_ =
        std::clamp(cells_.Rows.CellsIn(innerHeight - HeightBesideCells) - 1, 0, LastViewRow);
    hScrollBias_ = (viewLastCol_ + 1) / 2;
    vScrollBias_ = (viewLastRow_ + 1) / 2;
    // The re-clamp must come after viewLastCol_ and viewLastRow_ change. A larger view at the
    // grid's end pulls the start back: a first step of 960 with 50 columns becomes 950.
    ShowFromStep(firstStep_);
    ShowFromRow(firstRow_);
    boardDirty_ = true;
}

void ViewModel::Zoom(const CellGrid& cells, double anchorX, double anchorY) {
    // The step under the anchor is read with the old cell sizes, before cells_ is replaced.
    const int step = firstStep_ + cells_.Columns.IndexAt(anchorX);
    const int row = firstRow_ + cells_.Rows.IndexAt(anchorY);
    cells_ = HeldZoom(cells);
    FitToInnerSize(innerWidth_, innerHeight_);
    // This shifts the view so that the same step sits under anchorX again; ShowFromStep clamps it
    // at the grid's ends.
    ShowFromStep(step - cells_.Columns.IndexAt(anchorX));
    ShowFromRow(row - cells_.Rows.IndexAt(anchorY));
}

void ViewModel::ZoomToSteps(int first, int last) {
    const int steps = std::max(last - first + 1, 1);
    // All 1,001 steps take the narrower zooms' extra column.
    const int widest = steps > LastViewStep + 1 ? CellScale::Actual - 1 : StepWidths.back();
    const int room = std::max(innerWidth_ - WidthBesideCells, 0);
    // The widest whole number of sixteenths at which `steps` cells fit into the room.
    const long long fit = static_cast<long long>(room) * CellScale::PerPixel / steps;
    const int width = static_cast<int>(std::clamp<long long>(fit, NarrowestStepWidth, widest));
    cells_ = HeldZoom({CellScale(width), cells_.Rows});
    FitToInnerSize(innerWidth_, innerHeight_);
    ShowFromStep(first);
}

ScrollBarSettings ViewModel::ScrollBars() const {
    // Min is the bias, and Max is the last possible start plus the bias. At start-up this gives
    // 999 - 39 + 20 = 980.
    return {{hScrollBias_, LastShownStep() - viewLastCol_ + hScrollBias_, viewLastCol_ + 1,
             firstStep_ + hScrollBias_},
            {vScrollBias_, LastViewRow - viewLastRow_ + vScrollBias_, viewLastRow_ + 1,
             firstRow_ + vScrollBias_}};
}

ViewChange ViewModel::HScrollChanged(int value, bool scrollByPlayer) {
    ShowFromStep(value - hScrollBias_);
    boardDirty_ = true;
    return {.LayoutRuler = true, .FillSideBar = false, .DrawBoard = !scrollByPlayer};
}

ViewChange ViewModel::VScrollChanged(int value) {
    ShowFromRow(value - vScrollBias_);
    boardDirty_ = true;
    return {.LayoutRuler = false, .FillSideBar = true, .DrawBoard = true};
}

bool ViewModel::MoveToStartPosition(int insertPos) {
    if (insertPos >= firstStep_ && insertPos <= firstStep_ + viewLastCol_) {
        return false;
    }
    ShowFromStep(insertPos);
    return true;
}

CursorPage ViewModel::PageToPlayStep(int playStep) {
    // Paged reports that the view tried to move. When the clamp keeps the view where it was, as
    // for step 1000 with steps 960 to 999 in view, the column is 40, past the view.
    CursorPage page{playStep - firstStep_, false};
    if (page.CursorCol > viewLastCol_) {
        ShowFromStep(playStep);
        page = {playStep - firstStep_, true};
    }
    return page;
}

CursorPage ViewModel::PageBackToPlayStep(int playStep) {
    const bool moved = MoveToStartPosition(playStep);
    // The column is taken after any move, so it is 0 unless the clamp held the view short of
    // playStep.
    return {playStep - firstStep_, moved};
}

void ViewModel::ShowFromStep(int step) {
    // The upper bound is the last start that still fills the view. LastShownStep is never below
    // viewLastCol_, so the bounds stay in order.
    firstStep_ = std::clamp(step, 0, LastShownStep() - viewLastCol_);
    lastStep_ = firstStep_ + viewLastCol_;
}

void ViewModel::ShowFromRow(int row) {
    firstRow_ = std::clamp(row, 0, LastViewRow - viewLastRow_);
    lastRow_ = firstRow_ + viewLastRow_;
}

} // namespace tolvane
