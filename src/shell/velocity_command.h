#pragma once

#include <functional>

class QWidget;

namespace tolvane {

class Dialogs;
class NumberDialog;
class SongDocument;
struct EditState;

// Edit > Set Velocity...: a box asks for the velocity (1..127) of the edit track's notes that
// start in the selection, or of all its notes without one, and sets it as one step of the
// history. A track without such notes is told so instead.
class VelocityCommand {
public:
    VelocityCommand(QWidget* owner, SongDocument& document, const EditState& edit, Dialogs& dialogs,
                    std::function<void()> redrawBoard);

    void Ask();

private:
    QWidget* owner_;
    SongDocument& document_;
    const EditState& edit_;
    Dialogs& dialogs_;
    std::function<void()> redrawBoard_;
    NumberDialog* dialog_ = nullptr; // a child of the main window, made when first asked for
};

} // namespace tolvane
