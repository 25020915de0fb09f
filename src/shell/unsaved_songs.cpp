/*
 * Connects the window's document to a SongRecovery keeper. Start creates the keeper for a folder,
 * hands it to the document commands and asks them to offer songs from sessions that crashed.
 * DocumentChanged then makes a copy due or drops it, depending on whether the document is unsaved
 * or saved, and End closes the keeper. The Recover Unsaved menu item restores the first kept song,
 * and ShowInMenu lists them all with their save times. Until Start has run, every method does
 * nothing or sees no songs.
 */
#include "shell/unsaved_songs.h"

#include "document/song_document.h"
#include "shell/dialogs.h"
#include "shell/document_commands.h"
#include "shell/main_menu.h"
#include "shell/song_recovery.h"

#include <QAction>

#include <vector>

namespace tolvane {

UnsavedSongs::UnsavedSongs(const SongDocument& document, DocumentCommands& commands, MainMenu& menu,
                           Dialogs& dialogs, Window window)
    : document_(document), commands_(commands), menu_(menu), dialogs_(dialogs),
      window_(std::move(window)) {
    // Triggering the item recovers the first kept song. With no keeper, or no kept songs, nothing
    // happens.
    QObject::connect(menu_.mRecoverUnsaved, &QAction::triggered, menu_.mRecoverUnsaved, [this] {
        if (const std::vector<QString> songs =
                recovery_ ? recovery_->UnsavedSongs() : std::vector<QString>{};
            !songs.empty()) {
            Recover(songs.front());
        }
    });
}

UnsavedSongs::~UnsavedSongs() = default;

void UnsavedSongs::Start(const QString& folder, bool offer, QObject* parent) {
    recovery_ = std::make_unique<SongRecovery>(
        folder, [this]() -> const Song& { return document_.Current(); }, window_.GestureUnderWay,
        parent);
    recovery_->SetReport([this](const QString& text) { dialogs_.ShowWarning(text); });
    commands_.SetRecovery(recovery_.get());
    commands_.OfferCrashRecovery(recovery_->Begin(), offer);
}

void UnsavedSongs::DocumentChanged() {
    if (!recovery_) {
        return;
    }
    if (document_.Unsaved()) {
        recovery_->SongChanged();
    } else {
        recovery_->SongSaved();
    }
}

void UnsavedSongs::ShowInMenu(bool enabled) {
    QList<QPair<QString, QString>> songs;
    for (const QString& path : recovery_ ? recovery_->UnsavedSongs() : std::vector<QString>{}) {
        // Each entry pairs the path with a label built from its save time. Quoted text in the
        // format is literal, so the label reads "Song of" followed by the date and time.
        songs.append({path, SongRecovery::SavedAt(path).toString(
                                QStringLiteral("'Song of' d MMM yyyy, HH:mm:ss"))});
    }
    menu_.ShowUnsavedSongs(songs, enabled, [this](const QString& path) { Recover(path); });
}

void UnsavedSongs::Recover(const QString& path) {
    // Nothing is recovered during play; the request is dropped, not queued.
    if (!window_.Playing()) {
        commands_.RecoverUnsaved(path);
    }
}

void UnsavedSongs::End() {
    if (recovery_) {
        recovery_->End();
    }
}

} // namespace tolvane
