#pragma once

#include <QString>

class QFileDialog;
class QWidget;

namespace tolvane {

class OptionsStore;

// A check box under the fields of a save dialog. `Checked` goes in as the state to show and comes
// out as the state chosen; a cancel leaves it. A dialog that remembers shows the state last chosen
// under the key `RememberAs` in place of the one going in.
struct DialogCheckBox {
    QString Caption;
    QString RememberAs; // empty: not remembered
    bool Checked = false;
};

// The questions and messages the window puts to the user, behind one seam so that tests answer
// them instead of a person. Every box is titled "Tolvane Corlune Pro".
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A message with an OK button and no icon; `informative` is shown below its line, a `detail`
    // (why something did not work) on request.
    virtual void ShowMessage(const QString& text, const QString& detail = {},
                             const QString& informative = {}) = 0;

    // A message of the program's own about something that went wrong or was mended (a damaged
    // file, a failed save), with the warning icon and an OK button; a `detail` is shown on
    // request.
    virtual void ShowWarning(const QString& text, const QString& detail = {}) = 0;

    // A question with OK and Cancel; true for OK.
    virtual bool AskOkCancel(const QString& text) = 0;

    // A question with Restore and Discard; true for Restore.
    virtual bool AskRestoreDiscard(const QString& text) = 0;

    // The common file dialogs. `filter` lists the file types, ";;" between them. The dialog starts
    // at `startPath`: a folder, or a folder and the file name it proposes; where it likes when
    // empty. They return the chosen path, or `initialName` when cancelled. A save dialog puts the
    // file type chosen into `chosenType` when that is given, and shows `checkBox` when that is
    // given.
    virtual QString AskOpenFileName(const QString& title, const QString& filter,
                                    const QString& initialName, const QString& startPath) = 0;
    virtual QString AskSaveFileName(const QString& title, const QString& filter,
                                    const QString& initialName, const QString& startPath,
                                    QString* chosenType, DialogCheckBox* checkBox = nullptr) = 0;
};

// The real boxes and dialogs, owned by `parent`. The file dialogs open at the size the user last
// gave one, kept in `options`, else at DefaultFileDialogWidth x DefaultFileDialogHeight (or their
// own size hint where that is larger), never larger than the screen's free area; the check boxes
// of save dialogs show the state last chosen. Without `options` nothing is remembered.
class QtDialogs : public Dialogs {
public:
    // Device-independent pixels: room for the columns of the file list beside the places.
    static constexpr int DefaultFileDialogWidth = 900;
    static constexpr int DefaultFileDialogHeight = 600;
    // The key of the file dialogs' size in the options store.
    static constexpr const char* FileDialogSizeKey = "FileDialogSize";

    explicit QtDialogs(QWidget* parent, OptionsStore* options = nullptr)
        : parent_(parent), options_(options) {}

    // The boxes of the window's start-up come before the window exists; later ones belong to it.
    void SetParent(QWidget* parent) { parent_ = parent; }
    void SetOptions(OptionsStore* options) { options_ = options; }

    void ShowMessage(const QString& text, const QString& detail = {},
                     const QString& informative = {}) override;
    void ShowWarning(const QString& text, const QString& detail) override;
    bool AskOkCancel(const QString& text) override;
    bool AskRestoreDiscard(const QString& text) override;
    QString AskOpenFileName(const QString& title, const QString& filter, const QString& initialName,
                            const QString& startPath) override;
    QString AskSaveFileName(const QString& title, const QString& filter, const QString& initialName,
                            const QString& startPath, QString* chosenType,
                            DialogCheckBox* checkBox = nullptr) override;

private:
    // Runs `dialog` at its size (see above) and remembers the size it had at the end when the
    // user changed it; true when it was accepted.
    bool RunFileDialog(QFileDialog& dialog);

    QWidget* parent_;
    OptionsStore* options_;
};

} // namespace tolvane
