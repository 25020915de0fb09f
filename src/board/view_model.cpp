#include "board/view_model.h"

#include <algorithm>

namespace tolvane {

void ViewModel::FitToInnerSize(int innerWidth, int innerHeight) {
    // More columns or rows than the grid holds would push FirstStep or FirstRow below 0.
    viewLastCol_ = std::clamp((innerWidth - WidthBesideCells) / CellPixels - 1, 0, LastViewStep);
    viewLastRow_ = std::clamp((innerHeight - HeightBesideCells) / CellPixels - 1, 0, LastViewRow);
    hScrollBias_ = (viewLastCol_ + 1) / 2;
    vScrollBias_ = (viewLastRow_ + 1) / 2;
    ShowFromStep(firstStep_);
    ShowFromRow(firstRow_);
    boardDirty_ = true;
}

ScrollBarSettings ViewModel::ScrollBars() const {
    return {{hScrollBias_, LastViewStep - viewLastCol_ + hScrollBias_, viewLastCol_ + 1,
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
    CursorPage page{playStep - firstStep_, false};
    if (page.CursorCol > viewLastCol_) {
        ShowFromStep(playStep);
        page = {playStep - firstStep_, true};
    }
    return page;
}

CursorPage ViewModel::PageBackToPlayStep(int playStep) {
    const bool moved = MoveToStartPosition(playStep);
    return {playStep - firstStep_, moved};
}

void ViewModel::ShowFromStep(int step) {
    firstStep_ = std::clamp(step, 0, LastViewStep - viewLastCol_);
    lastStep_ = firstStep_ + viewLastCol_;
}

void ViewModel::ShowFromRow(int row) {
    firstRow_ = std::clamp(row, 0, LastViewRow - viewLastRow_);
    lastRow_ = firstRow_ + viewLastRow_;
}

} // namespace tolvane
