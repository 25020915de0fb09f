/*
 * Asks for one whole number in a box that stays open until the number is within the question's
 * range or the user cancels. The validator judges the text. accept refuses any text that is not
 * acceptable by showing the refusal in place of the prompt, and only an accepted number reaches
 * the callback that Ask stored.
 */
#include "shell/number_dialog.h"

#include <QDialogButtonBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tolvane {

NumberDialog::NumberDialog(QWidget* window, NumberQuestion question)
    : QDialog(window), question_(std::move(question)) {
    setWindowTitle(question_.Title);
    prompt_ = new QLabel(this);
    field_ = new QLineEdit(this);
    field_->setObjectName(question_.FieldName);
    // Digits only, whatever the user's language: the number is read back with QString::toInt.
    auto* validator = new QIntValidator(question_.Min, question_.Max, field_);
    // The C locale with group separators rejected means "1,000" is never acceptable, so accepted
    // text always parses with toInt.
    QLocale digits = QLocale::c();
    digits.setNumberOptions(QLocale::RejectGroupSeparator);
    validator->setLocale(digits);
    field_->setValidator(validator);
    prompt_->setBuddy(field_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &NumberDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &NumberDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt_);
    layout->addWidget(field_);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// open() returns at once and the result arrives later through accept; each Ask replaces the
// previous callback.
void NumberDialog::Ask(const QString& prompt, int value, std::function<void(int)> apply) {
    apply_ = std::move(apply);
    prompt_->setText(prompt);
    field_->setText(QString::number(value));
    field_->selectAll();
    field_->setFocus();
    open();
}

void NumberDialog::accept() {
    // Empty text, or a number below Min or above Max, is not acceptable; the box stays open with
    // the refusal as its prompt until the next Ask sets a prompt again.
    if (!field_->hasAcceptableInput()) {
        prompt_->setText(question_.Refusal);
        field_->selectAll();
        field_->setFocus();
        return;
    }
    // The box is closed before apply_ runs, so the callback acts with the box already hidden.
    QDialog::accept();
    if (apply_) {
        apply_(field_->text().toInt());
    }
}

} // namespace tolvane
