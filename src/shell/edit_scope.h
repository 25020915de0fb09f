#pragma once

#include <QObject>
#include <QString>

#include <array>
#include <functional>

class QAction;
class QMenu;
class QToolButton;
class QWidget;

namespace tolvane {

struct EditState;
struct WindowControls;

// How far the column commands reach and how far Transpose moves:
// - Edit > Edit Track Only (Ctrl+Shift+T), remembered between runs, shown by its check mark and
//   by the column and Transpose buttons' tooltips;
// - a Transpose button moves one semitone, with Shift held one octave; Ctrl+Shift+Up and Down
//   move an octave from the keyboard while Transpose is enabled.
class EditScope : public QObject {
    Q_OBJECT
public:
    // `transpose(index, semitones)` carries out a move of the Transpose button `index`.
    using TransposeCommand = std::function<void(int index, int semitones)>;

    EditScope(QWidget* window, QMenu* editMenu, const WindowControls& controls, EditState& edit,
              QString configDir, TransposeCommand transpose);

    QAction* EditTrackOnlyAction() const { return editTrackOnly_; }

    // The key of the remembered choice in the options file.
    static constexpr const char* OptionKey = "edit.track-only";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetEditTrackOnly(bool on);
    void ShowInTooltips(bool on);
    void TransposeOctave(int index);

    EditState& edit_;
    QString configDir_;
    TransposeCommand transpose_;
    QAction* editTrackOnly_;
    std::array<QToolButton*, 2> transposeButtons_;
    // The buttons whose tooltip tells the reach, with the tooltip they have without it.
    std::array<std::pair<QToolButton*, QString>, 7> scoped_;
    bool shiftOnRelease_ = false;
};

} // namespace tolvane
