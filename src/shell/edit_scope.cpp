/*
 * Puts the Edit Track Only choice in the Edit menu, stores it in the options folder and writes it
 * into the edit state. It also sets up the Transpose buttons and their octave keys. The seven
 * scoped buttons keep their plain tooltips, so turning the choice on or off can always rebuild
 * them. The event filter records Shift on each mouse release, and the click handler then reads it.
 */
#include "shell/edit_scope.h"

#include "editing/edit_state.h"
#include "editing/note_transforms.h"
#include "platform/options_store.h"
#include "shell/window_controls.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

#include <utility>

namespace tolvane {

EditScope::EditScope(QWidget* window, QMenu* editMenu, const WindowControls& controls,
                     EditState& edit, QString configDir, TransposeCommand transpose)
    : QObject(window), edit_(edit), configDir_(std::move(configDir)),
      transpose_(std::move(transpose)), transposeButtons_{controls.TransposeBut[0],
                                                          controls.TransposeBut[1]} {
    QToolButton* const buttons[] = {controls.CopyBut,         controls.CutBut,
                                    controls.PasteBut,        controls.PasteIntoBut,
                                    controls.InsertColumnBut, controls.TransposeBut[0],
                                    controls.TransposeBut[1]};
    // The plain tooltips are saved once, so ShowInTooltips always starts from them and the suffix
    // never stacks on repeated toggles.
    for (std::size_t i = 0; i < scoped_.size(); ++i) {
        scoped_[i] = {buttons[i], buttons[i]->toolTip()};
    }

    editTrackOnly_ = editMenu->addAction(QStringLiteral("Edit Track &Only"));
    editTrackOnly_->setObjectName(QStringLiteral("mEditTrackOnly"));
    editTrackOnly_->setCheckable(true);
    editTrackOnly_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T));
    // The saved state is set before the toggled connection exists, so it is not written straight
    // back. That is also why SetEditTrackOnly is called by hand on the next line.
    editTrackOnly_->setChecked(OptionsStore::InFolder(configDir_).Flag(OptionKey, false));
    SetEditTrackOnly(editTrackOnly_->isChecked());
    connect(editTrackOnly_, &QAction::toggled, this, [this](bool on) {
        SetEditTrackOnly(on);
        OptionsStore::InFolder(configDir_).SetFlag(OptionKey, on);
    });

    for (int index = 0; index < 2; ++index) {
        QToolButton* button = transposeButtons_[static_cast<std::size_t>(index)];
        button->installEventFilter(this);
        connect(button, &QToolButton::clicked, this,
                [this, index] { transpose_(index, shiftOnRelease_ ? OctaveSemitones : 1); });
        auto* octave = new QAction(window);
        octave->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT |
                                         (index == TransposeUpIndex ? Qt::Key_Up : Qt::Key_Down)));
        octave->setShortcutContext(Qt::WindowShortcut);
        window->addAction(octave);
        connect(octave, &QAction::triggered, this, [this, index] { TransposeOctave(index); });
    }
}

// A button clicks on the release of the mouse: Shift held then makes the move an octave.
bool EditScope::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        shiftOnRelease_ = static_cast<QMouseEvent*>(event)->modifiers().testFlag(Qt::ShiftModifier);
    }
    // Returns the base result rather than true, so the button still gets the release and clicks.
    return QObject::eventFilter(watched, event);
}

void EditScope::SetEditTrackOnly(bool on) {
    edit_.EditTrackOnly = on;
    ShowInTooltips(on);
}

void EditScope::ShowInTooltips(bool on) {
    for (const auto& [button, tooltip] : scoped_) {
        button->setToolTip(on ? tooltip + QStringLiteral(" (Edit Track Only)") : tooltip);
    }
}

// The keys act only while the buttons do: not during play, when Transpose is locked.
void EditScope::TransposeOctave(int index) {
    if (transposeButtons_[static_cast<std::size_t>(index)]->isEnabled()) {
        transpose_(index, OctaveSemitones);
    }
}

} // namespace tolvane
