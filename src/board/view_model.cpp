#include "board/view_model.h"

#include <algorithm>

namespace tolvane {

void ViewModel::FitToInnerSize(int innerWidth, int innerHeight) {
    // More columns or rows than the grid holds would push FirstStep or FirstRow below 0.
    ViewLastCol = std::clamp((innerWidth - 70) / CellPixels - 1, 0, LastViewStep);
    ViewLastRow = std::clamp((innerHeight - 165) / CellPixels - 1, 0, LastViewRow);
    HScrollBias = (ViewLastCol + 1) / 2;
    VScrollBias = (ViewLastRow + 1) / 2;
    ShowFromStep(FirstStep);
    ShowFromRow(FirstRow);
    BoardDirty = true;
}

ScrollBarSettings ViewModel::ScrollBars() const {
    return {{HScrollBias, LastViewStep - ViewLastCol + HScrollBias, ViewLastCol + 1,
             FirstStep + HScrollBias},
            {VScrollBias, LastViewRow - ViewLastRow + VScrollBias, ViewLastRow + 1,
             FirstRow + VScrollBias}};
}

ViewChange ViewModel::HScrollChanged(int value) {
    ShowFromStep(value - HScrollBias);
    BoardDirty = true;
    return {.LayoutRuler = true, .FillSideBar = false, .DrawBoard = !ScrollByPlayer};
}

ViewChange ViewModel::VScrollChanged(int value) {
    ShowFromRow(value - VScrollBias);
    BoardDirty = true;
    return {.LayoutRuler = false, .FillSideBar = true, .DrawBoard = true};
}

bool ViewModel::MoveToStartPosition(int insertPos) {
    if (insertPos >= FirstStep && insertPos <= FirstStep + ViewLastCol) {
        return false;
    }
    ShowFromStep(insertPos);
    return true;
}

CursorPage ViewModel::PageToPlayStep(int playStep) {
    CursorPage page{playStep - FirstStep, false};
    if (page.CursorCol > ViewLastCol) {
        ShowFromStep(playStep);
        page = {playStep - FirstStep, true};
    }
    return page;
}

void ViewModel::ShowFromStep(int step) {
    FirstStep = std::clamp(step, 0, LastViewStep - ViewLastCol);
    LastStep = FirstStep + ViewLastCol;
}

void ViewModel::ShowFromRow(int row) {
    FirstRow = std::clamp(row, 0, LastViewRow - ViewLastRow);
    LastRow = FirstRow + ViewLastRow;
}

} // namespace tolvane
