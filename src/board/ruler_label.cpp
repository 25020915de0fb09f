#include "board/ruler_label.h"

#include "board/view_model.h"

#include <cstddef>

namespace tolvane {

std::vector<RulerLabel> LayoutRuler(const ViewModel& view) {
    std::vector<RulerLabel> labels;
    labels.reserve(static_cast<std::size_t>(view.ViewLastCol() / 4 + 1));
    for (int s = view.FirstStep(); s <= view.FirstStep() + view.ViewLastCol(); ++s) {
        if (s % 4 == 0) {
            labels.push_back(
                {(s - view.FirstStep()) * CellPixels + BoardLeft, std::to_string(s / 4)});
        }
    }
    return labels;
}

} // namespace tolvane
