#include "shell/dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace tolvane {

namespace {
const QString Title = QStringLiteral("Tolvane Corlune Pro");
} // namespace

void QtDialogs::ShowMessage(const QString& text, const QString& detail) {
    QMessageBox box(QMessageBox::NoIcon, Title, text, QMessageBox::Ok, parent_);
    if (!detail.isEmpty()) {
        box.setDetailedText(detail);
    }
    box.exec();
}

void QtDialogs::ShowWarning(const QString& text, const QString& detail) {
    QMessageBox box(QMessageBox::Warning, Title, text, QMessageBox::Ok, parent_);
    if (!detail.isEmpty()) {
        box.setDetailedText(detail);
    }
    box.exec();
}

bool QtDialogs::AskOkCancel(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, Title, text, QMessageBox::Ok | QMessageBox::Cancel,
                    parent_);
    return box.exec() == QMessageBox::Ok;
}

bool QtDialogs::AskRestoreDiscard(const QString& text) {
    QMessageBox box(QMessageBox::Question, Title, text, QMessageBox::NoButton, parent_);
    QPushButton* restore = box.addButton(QStringLiteral("Restore"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Discard"), QMessageBox::DestructiveRole);
    box.setDefaultButton(restore);
    box.exec();
    return box.clickedButton() == restore;
}

QString QtDialogs::AskOpenFileName(const QString& title, const QString& filter,
                                   const QString& initialName, const QString& startPath) {
    const QString chosen = QFileDialog::getOpenFileName(parent_, title, startPath, filter);
    return chosen.isEmpty() ? initialName : chosen;
}

QString QtDialogs::AskSaveFileName(const QString& title, const QString& filter,
                                   const QString& initialName, const QString& startPath,
                                   QString* chosenType) {
    const QString chosen =
        QFileDialog::getSaveFileName(parent_, title, startPath, filter, chosenType);
    return chosen.isEmpty() ? initialName : chosen;
}

} // namespace tolvane
