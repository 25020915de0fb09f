/*
 * Runs Edit > Set Velocity. Ask finds the edit track's notes that would change and reports when
 * there are none. Otherwise it opens a NumberDialog, made once and then reused, that prompts for a
 * velocity. The prompt counts the notes and numbers the track from 1. A number entered through the
 * dialog changes the song as one history step named "Set Velocity", and then the board is redrawn.
 */
#include "shell/velocity_command.h"

#include "document/song_document.h"
#include "editing/edit_state.h"
#include "editing/note_velocity.h"
#include "shell/dialogs.h"
#include "shell/number_dialog.h"

namespace tolvane {

VelocityCommand::VelocityCommand(QWidget* owner, SongDocument& document, const EditState& edit,
                                 Dialogs& dialogs, std::function<void()> redrawBoard)
    : owner_(owner), document_(document), edit_(edit), dialogs_(dialogs),
      redrawBoard_(std::move(redrawBoard)) {}

void VelocityCommand::Ask() {
    const VelocityTarget target = NotesForVelocity(document_.Current(), edit_);
    // Tracks are shown counting from 1, so edit track 0 appears as track 1.
    const int track = edit_.EditTrack + 1;
    const bool selection = edit_.HasSelection();
    if (target.Notes == 0) {
        dialogs_.ShowMessage(
            selection ? QStringLiteral("No note of track %1 starts in the selection.").arg(track)
                      : QStringLiteral("Track %1 has no notes.").arg(track));
        return;
    }
    // The dialog is built only on first use and then reused. owner_ is its Qt parent, so it is
    // deleted along with the owner.
    if (dialog_ == nullptr) {
        dialog_ = new NumberDialog(owner_,
                                   {QStringLiteral("Set Velocity"), QStringLiteral("VelocityField"),
                                    QStringLiteral("The velocity is a whole number from %1 to %2:")
                                        .arg(MinVelocity)
                                        .arg(MaxVelocity),
                                    MinVelocity, MaxVelocity});
        dialog_->setObjectName(QStringLiteral("SetVelocityDialog"));
    }
    // With a selection and 3 notes, the prompt reads "Velocity of the 3 notes of track 1 that
    // start in the selection, ..."; without a selection it reads "all 3 notes of track 1".
    const QString notes = target.Notes == 1 ? QStringLiteral("the note")
                          : selection       ? QStringLiteral("the %1 notes").arg(target.Notes)
                                            : QStringLiteral("all %1 notes").arg(target.Notes);
    const QString where = !selection          ? QString()
                          : target.Notes == 1 ? QStringLiteral(" that starts in the selection")
                                              : QStringLiteral(" that start in the selection");
    const QString prompt = QStringLiteral("Velocity of %1 of track %2%3, %4 to %5:")
                               .arg(notes)
                               .arg(track)
                               .arg(where)
                               .arg(MinVelocity)
                               .arg(MaxVelocity);
    // The field starts at the first target note's velocity. The callback reads edit_ when it runs,
    // so it uses the selection at that moment, not the one at the time of Ask.
    dialog_->Ask(prompt, target.FirstVelocity, [this](int velocity) {
        document_.Change("Set Velocity",
                         [&](Song& song) { SetVelocityOfNotes(song, edit_, velocity); });
        redrawBoard_();
    });
}

} // namespace tolvane
