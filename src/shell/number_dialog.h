#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;

namespace tolvane {

// What a number box asks for: a whole number in a range.
struct NumberQuestion {
    QString Title;     // "Set Tempo"
    QString FieldName; // the field's object name, "TempoField"
    QString Refusal;   // the prompt after a number outside the range, "The tempo is ..."
    int Min = 0;
    int Max = 0;
};

// A small box with a number field: Enter applies the number typed, Escape leaves everything as it
// is; a number outside the range is refused with a word and the box stays. The box holds the
// window's input while it is open, not its play.
class NumberDialog : public QDialog {
    Q_OBJECT
public:
    NumberDialog(QWidget* window, NumberQuestion question);

    // Opens the box with `prompt` above the field and `value` in it, selected so that typing
    // replaces it; `apply` gets the number entered when the box is accepted.
    void Ask(const QString& prompt, int value, std::function<void(int value)> apply);

    void accept() override;

private:
    NumberQuestion question_;
    QLabel* prompt_;
    QLineEdit* field_;
    std::function<void(int)> apply_;
};

} // namespace tolvane
