/*
 * Picks how many beats lie between beat numbers at the current column scale, then places one
 * caption for each labelled beat in view. LayoutRuler relies on BeatsPerRulerLabel for that
 * spacing.
 */
#include "board/ruler_label.h"

#include "board/view_model.h"

#include <cstddef>

namespace tolvane {

int BeatsPerRulerLabel(const CellScale& columns) {
    int beats = 1;
    while (beats < MaxBeatsPerRulerLabel &&
           columns.Edge(StepsPerBeat * beats) < MinRulerLabelSpacing) {
        beats *= 2;
    }
    return beats;
}

std::vector<RulerLabel> LayoutRuler(const ViewModel& view) {
    const CellScale& columns = view.Cells().Columns;
    const int stepsPerLabel = StepsPerBeat * BeatsPerRulerLabel(columns);
    std::vector<RulerLabel> labels;
    labels.reserve(static_cast<std::size_t>(view.ViewLastCol() / stepsPerLabel + 1));
    for (int s = view.FirstStep(); s <= view.FirstStep() + view.ViewLastCol(); ++s) {
        if (s % stepsPerLabel == 0) {
            labels.push_back(
                {columns.Edge(s - view.FirstStep()) + BoardLeft, std::to_string(s / StepsPerBeat)});
        }
    }
    return labels;
}

} // namespace tolvane
