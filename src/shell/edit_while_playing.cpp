/*
 * Implements the Edit While Playing option. The constructor adds a checkable action to the Options
 * menu, restores its state from the options file in configDir, and writes each later toggle back.
 * The checked state decides whether play follows song changes. While Lock has marked play as
 * running, it also decides which controls and menu commands stay enabled.
 */
#include "shell/edit_while_playing.h"

#include "platform/options_store.h"
#include "playback/play_session.h"
#include "shell/main_menu.h"
#include "shell/window_controls.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <utility>

namespace tolvane {

EditWhilePlaying::EditWhilePlaying(QObject* parent, const MainMenu& menu,
                                   const WindowControls& controls, PlaySession& play,
                                   QString configDir)
    : QObject(parent), menu_(menu), controls_(controls), play_(play),
      configDir_(std::move(configDir)) {
    action_ = menu.mOptions->addAction(QStringLiteral("&Edit While Playing"));
    action_->setObjectName(QStringLiteral("mEditWhilePlaying"));
    action_->setCheckable(true);
    action_->setChecked(OptionsStore::InFolder(configDir_).Flag(OptionKey, false));
    // setChecked above runs before the toggled connection exists, so the lambda does not fire for
    // the restored value; play is told the starting choice here instead.
    play_.FollowChanges(action_->isChecked());
    connect(action_, &QAction::toggled, this, [this](bool on) {
        SetOn(on);
        OptionsStore::InFolder(configDir_).SetFlag(OptionKey, on);
    });
}

bool EditWhilePlaying::On() const {
    return action_->isChecked();
}

// A change during play applies the lock of the new choice at once; play follows the changes from
// the next one on.
void EditWhilePlaying::SetOn(bool on) {
    play_.FollowChanges(on);
    // Only while play holds the lock is there anything to recompute. Re-running Lock with the
    // stored state enables or disables the controls for the new choice at once.
    if (locked_) {
        Lock(true);
    }
}

void EditWhilePlaying::Lock(bool locked) {
    locked_ = locked;
    // Example: with locked true and the option on, editsLocked is false. The two loops below then
    // re-enable everything, and only the last loop disables New, Open and Import MIDI.
    const bool editsLocked = locked && !On();
    for (QWidget* control : controls_.LockedDuringPlay()) {
        control->setEnabled(!editsLocked);
    }
    const MainMenu& m = menu_;
    for (QAction* item : {m.mSave, m.mSaveAs, m.mExporttoMidi, m.mExportAudio, m.mFlipNotes,
                          m.mReverseNotes, m.mSetVelocity}) {
        item->setEnabled(!editsLocked);
    }
    // These follow `locked` alone, so they stay disabled throughout play whatever the option says.
    for (QAction* item : {m.mNew, m.mOpen, m.mImportMidi}) {
        item->setEnabled(!locked);
    }
}

bool EditWhilePlaying::EditsLocked() const {
    // Reads the play session directly rather than locked_, so the answer does not depend on Lock
    // having been called.
    return play_.Playing() && !On();
}

bool EditWhilePlaying::BoardHeld() const {
    return play_.InProgress() && !On();
}

} // namespace tolvane
