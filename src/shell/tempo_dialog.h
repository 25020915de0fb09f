#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;

namespace tolvane {

// The small box of Tools > Set Tempo... and of a double-click on the tempo number: a number field
// in the tempo bar's range. Enter applies the number typed, Escape leaves the tempo as it is; a
// number outside the range is refused with a word and the box stays. The box holds the window's
// input while it is open, not its play.
class TempoDialog : public QDialog {
    Q_OBJECT
public:
    explicit TempoDialog(QWidget* window);

    // Opens the box with `tempo` in the field, selected so that typing replaces it; `apply` gets
    // the tempo entered when the box is accepted.
    void Ask(int tempo, std::function<void(int tempo)> apply);

    void accept() override;

private:
    QLabel* prompt_;
    QLineEdit* field_;
    std::function<void(int)> apply_;
};

} // namespace tolvane
