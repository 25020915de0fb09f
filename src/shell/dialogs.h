#pragma once

#include <QString>

class QWidget;

namespace tolvane {

// The questions and messages the window puts to the user, behind one seam so that tests answer
// them instead of a person. Every box is titled "Tolvane Corlune Pro".
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A message with an OK button and no icon; a `detail` (why something did not work) is shown on
    // request.
    virtual void ShowMessage(const QString& text, const QString& detail = {}) = 0;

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
    // file type chosen into `chosenType` when that is given.
    virtual QString AskOpenFileName(const QString& title, const QString& filter,
                                    const QString& initialName, const QString& startPath) = 0;
    virtual QString AskSaveFileName(const QString& title, const QString& filter,
                                    const QString& initialName, const QString& startPath,
                                    QString* chosenType) = 0;
};

// The real boxes and dialogs, owned by `parent`.
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent) : parent_(parent) {}

    // The boxes of the window's start-up come before the window exists; later ones belong to it.
    void SetParent(QWidget* parent) { parent_ = parent; }

    void ShowMessage(const QString& text, const QString& detail = {}) override;
    void ShowWarning(const QString& text, const QString& detail) override;
    bool AskOkCancel(const QString& text) override;
    bool AskRestoreDiscard(const QString& text) override;
    QString AskOpenFileName(const QString& title, const QString& filter, const QString& initialName,
                            const QString& startPath) override;
    QString AskSaveFileName(const QString& title, const QString& filter, const QString& initialName,
                            const QString& startPath, QString* chosenType) override;

private:
    QWidget* parent_;
};

} // namespace tolvane
