#include "shell/tempo_dialog.h"

#include "song/song.h"

#include <QDialogButtonBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tolvane {

namespace {

QString Prompt() {
    return QStringLiteral("Beats per minute, %1 to %2:").arg(MinTempo).arg(MaxTempo);
}

} // namespace

TempoDialog::TempoDialog(QWidget* window) : QDialog(window) {
    setObjectName(QStringLiteral("SetTempoDialog"));
    setWindowTitle(QStringLiteral("Set Tempo"));
    prompt_ = new QLabel(Prompt(), this);
    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("TempoField"));
    // Digits only, whatever the user's language: the number is read back with QString::toInt.
    auto* validator = new QIntValidator(MinTempo, MaxTempo, field_);
    QLocale digits = QLocale::c();
    digits.setNumberOptions(QLocale::RejectGroupSeparator);
    validator->setLocale(digits);
    field_->setValidator(validator);
    prompt_->setBuddy(field_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TempoDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TempoDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt_);
    layout->addWidget(field_);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TempoDialog::Ask(int tempo, std::function<void(int)> apply) {
    apply_ = std::move(apply);
    prompt_->setText(Prompt());
    field_->setText(QString::number(tempo));
    field_->selectAll();
    field_->setFocus();
    open();
}

void TempoDialog::accept() {
    if (!field_->hasAcceptableInput()) {
        prompt_->setText(QStringLiteral("The tempo is a whole number from %1 to %2:")
                             .arg(MinTempo)
                             .arg(MaxTempo));
        field_->selectAll();
        field_->setFocus();
        return;
    }
    QDialog::accept();
    if (apply_) {
        apply_(field_->text().toInt());
    }
}

} // namespace tolvane
