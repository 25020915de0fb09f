/*
 * A modal question before a long MIDI import: the text comes from the bar-one import report, a
 * spin box offers bars 1 to the report's last bar, and Import accepts. AskStartBar runs it over
 * the active window and returns the bar, or nothing when the box is rejected.
 */
#include "shell/start_bar_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvane {

StartBarDialog::StartBarDialog(QWidget* window, const MidiImportReport& fromBarOne)
    : QDialog(window) {
    setObjectName(QStringLiteral("StartBarDialog"));
    setWindowTitle(QStringLiteral("Import MIDI File"));
    auto* question = new QLabel(QString::fromStdString(LengthQuestion(fromBarOne)), this);
    question->setObjectName(QStringLiteral("LengthQuestion"));
    bar_ = new QSpinBox(this);
    bar_->setObjectName(QStringLiteral("StartBar"));
    // max with 1 keeps the range valid when LastBar is 0, giving 1 to 1.
    bar_->setRange(1, std::max(fromBarOne.LastBar, 1));
    bar_->setValue(1);
    auto* prompt = new QLabel(QStringLiteral("Import from bar:"), this);
    prompt->setBuddy(bar_);
    auto* row = new QHBoxLayout;
    row->addWidget(prompt);
    row->addWidget(bar_);
    row->addStretch();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    QPushButton* import =
        buttons->addButton(QStringLiteral("Import"), QDialogButtonBox::AcceptRole);
    import->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &StartBarDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &StartBarDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(question);
    layout->addLayout(row);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Selected so that the first digit typed replaces the 1.
    bar_->selectAll();
    bar_->setFocus();
}

int StartBarDialog::Bar() const {
    return bar_->value();
}

std::optional<int> AskStartBar(const MidiImportReport& fromBarOne) {
    StartBarDialog dialog(QApplication::activeWindow(), fromBarOne);
    // Cancel, Escape and closing the box all end here with Rejected.
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.Bar();
}

} // namespace tolvane
