/*
 * Puts the dialogs seam on real Qt boxes, all with one title, and on file dialogs whose size and
 * save check box persist through the options store when one is set. Every file dialog goes through
 * RunFileDialog, which picks the starting size, bounds it to the screen and writes it back when it
 * changed. The open and save dialogs around it turn a cancel or an empty selection into the
 * initial name. While options_ is null nothing is read or remembered.
 */
#include "shell/dialogs.h"

#include "platform/options_store.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace tolvane {

namespace {
const QString Title = QStringLiteral("Tolvane Corlune Pro");

// No larger than the free area of the screen the dialog opens on.
QSize WithinScreen(QSize size, const QWidget* parent) {
    // Without a parent the primary screen is used, and with no screen at all the size comes back
    // unchanged. For example, 1600x1000 on a free area of 1366x728 comes back as 1366x728.
    const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
    return screen != nullptr ? size.boundedTo(screen->availableGeometry().size()) : size;
}

// The check box goes under the name and type fields; it needs the dialog of Qt's own widgets,
// which has room for it.
QCheckBox* AddCheckBox(QFileDialog& dialog, const DialogCheckBox& checkBox, bool checked) {
    // A native dialog has no Qt layout to hold a widget, so this has to come before the layout is
    // looked up.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* box = new QCheckBox(checkBox.Caption, &dialog);
    box->setChecked(checked);
    // Qt's own dialog lays out its fields on a grid, and a new row at the bottom in column 1 puts
    // the box under the name and type fields. Any other layout just gets the box appended.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        grid->addWidget(box, grid->rowCount(), 1);
    } else if (dialog.layout() != nullptr) {
        dialog.layout()->addWidget(box);
    }
    return box;
}
} // namespace

void QtDialogs::ShowMessage(const QString& text, const QString& detail,
                            const QString& informative) {
    QMessageBox box(QMessageBox::NoIcon, Title, text, QMessageBox::Ok, parent_);
    box.setInformativeText(informative);
    // Only a non-empty detail is set, so a message without one gets no button for showing details.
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
    // Closing the box any way other than OK counts as Cancel.
    return box.exec() == QMessageBox::Ok;
}

bool QtDialogs::AskRestoreDiscard(const QString& text) {
    QMessageBox box(QMessageBox::Question, Title, text, QMessageBox::NoButton, parent_);
    QPushButton* restore = box.addButton(QStringLiteral("Restore"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Discard"), QMessageBox::DestructiveRole);
    box.setDefaultButton(restore);
    box.exec();
    // Anything but a click on Restore returns false, including closing the box.
    return box.clickedButton() == restore;
}

bool QtDialogs::RunFileDialog(QFileDialog& dialog) {
    // 900x600, grown to the size hint where that is larger: a hint of 950x400 gives 950x600.
    const QSize fallback =
        QSize(DefaultFileDialogWidth, DefaultFileDialogHeight).expandedTo(dialog.sizeHint());
    const QString key = QLatin1String(FileDialogSizeKey);
    const QSize shown =
        WithinScreen(options_ != nullptr ? options_->Size(key, fallback) : fallback, parent_);
    dialog.resize(shown);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Stored whether or not the dialog was accepted, and only when its final size differs from its
    // opening size. A size that was bounded to a small screen is therefore not written back unless
    // the size changes.
    if (options_ != nullptr && dialog.size() != shown) {
        options_->SetSize(key, dialog.size());
    }
    return accepted;
}

QString QtDialogs::AskOpenFileName(const QString& title, const QString& filter,
                                   const QString& initialName, const QString& startPath) {
    QFileDialog dialog(parent_, title, startPath, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // A cancel and an accepted dialog with no file both return initialName.
    const QString chosen = RunFileDialog(dialog) ? dialog.selectedFiles().value(0) : QString();
    return chosen.isEmpty() ? initialName : chosen;
}

QString QtDialogs::AskSaveFileName(const QString& title, const QString& filter,
                                   const QString& initialName, const QString& startPath,
                                   QString* chosenType, DialogCheckBox* checkBox) {
    QFileDialog dialog(parent_, title, startPath, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (chosenType != nullptr && !chosenType->isEmpty()) {
        dialog.selectNameFilter(*chosenType);
    }
    const bool remember =
        checkBox != nullptr && options_ != nullptr && !checkBox->RememberAs.isEmpty();
    QCheckBox* box = nullptr;
    if (checkBox != nullptr) {
        box = AddCheckBox(dialog, *checkBox,
                          remember ? options_->Flag(checkBox->RememberAs, checkBox->Checked)
                                   : checkBox->Checked);
    }
    if (!RunFileDialog(dialog)) {
        // A cancel returns before chosenType and Checked are touched, though RunFileDialog may
        // already have stored the size.
        return initialName;
    }
    if (chosenType != nullptr) {
        *chosenType = dialog.selectedNameFilter();
    }
    if (box != nullptr) {
        // Checked is written back even when it is not remembered, so the caller learns what was
        // chosen.
        checkBox->Checked = box->isChecked();
        if (remember) {
            options_->SetFlag(checkBox->RememberAs, checkBox->Checked);
        }
    }
    const QString chosen = dialog.selectedFiles().value(0);
    return chosen.isEmpty() ? initialName : chosen;
}

} // namespace tolvane
