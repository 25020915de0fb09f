#pragma once

#include "shell/number_dialog.h"

#include <functional>

namespace tolvane {

// The small box of Tools > Set Tempo... and of a double-click on the tempo number: a number field
// in the tempo bar's range.
class TempoDialog : public NumberDialog {
    Q_OBJECT
public:
    explicit TempoDialog(QWidget* window);

    // Opens the box with `tempo` in the field; `apply` gets the tempo entered when the box is
    // accepted.
    void Ask(int tempo, std::function<void(int tempo)> apply);
};

} // namespace tolvane
