#include "shell/document_commands.h"

#include "audio/audio_format.h"
#include "document/song_document.h"
#include "files/file_paths.h"
#include "shell/dialogs.h"
#include "shell/song_recovery.h"

#include <QFileInfo>

namespace tolvane {

namespace {

QString Quoted(const QString& path) {
    return QStringLiteral("\"%1\"").arg(path);
}

QString FromStd(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

DocumentCommands::DocumentCommands(SongDocument& document, Dialogs& dialogs, Window window)
    : document_(document), dialogs_(dialogs), window_(std::move(window)) {}

void DocumentCommands::Open() {
    const QString chosen =
        dialogs_.AskOpenFileName(QStringLiteral("Open Music File"), QStringLiteral("*.mia"),
                                 QStringLiteral("*.mia"), StartPath(nullptr));
    const std::optional<std::string> path = ProjectOpenPath(chosen.toStdString());
    if (path) {
        Remember(*path);
        OpenExisting(FromStd(*path));
    }
}

bool DocumentCommands::OpenExisting(const QString& path) {
    return QFileInfo(path).isFile() && Load(path);
}

// Only a file read whole replaces the song on screen.
bool DocumentCommands::Load(const QString& path) {
    const LoadResult loaded = document_.Open(path.toStdString());
    if (!loaded.song) {
        dialogs_.ShowMessage(
            QStringLiteral("Could not open %1: %2").arg(Quoted(path), FromStd(loaded.error)));
        return false;
    }
    fromUnsavedSong_ = false;
    window_.ShowReplacedSong();
    return true;
}

void DocumentCommands::Save() {
    if (document_.Untitled()) {
        SaveAs();
        return;
    }
    SaveTo(FromStd(document_.Path()));
}

void DocumentCommands::SaveAs() {
    const QString chosen =
        dialogs_.AskSaveFileName(QStringLiteral("Save Tolvane Corlune Project as"),
                                 QStringLiteral("Tolvane Corlune Project (*.mia)"),
                                 QStringLiteral("*.mia"), StartPath(".mia"), nullptr);
    if (const std::optional<std::string> path = ProjectSavePath(chosen.toStdString())) {
        Remember(*path);
        SaveTo(FromStd(*path));
    }
}

// A song brought back from the closed session's copy no longer needs that copy once it is saved.
void DocumentCommands::SaveTo(const QString& path) {
    const WriteResult written = document_.Save(path.toStdString());
    if (!written) {
        dialogs_.ShowMessage(
            QStringLiteral("Could not save %1: %2").arg(Quoted(path), FromStd(written.Error)));
        return;
    }
    if (fromUnsavedSong_ && recovery_) {
        recovery_->Discard(recovery_->UnsavedPath());
        fromUnsavedSong_ = false;
        window_.UpdateMenus();
    }
}

void DocumentCommands::ExportMidi(const TrackSet& hidden) {
    const QString chosen = dialogs_.AskSaveFileName(
        QStringLiteral("Export to MIDI File"), QStringLiteral("MIDI File (*.mid)"),
        QStringLiteral("*.mid"), StartPath(".mid"), nullptr);
    const std::optional<std::string> path = MidiExportPath(chosen.toStdString());
    if (!path) {
        return;
    }
    Remember(*path);
    const WriteResult written = document_.ExportMidi(*path, hidden);
    if (!written) {
        dialogs_.ShowMessage(QStringLiteral("Could not export %1: %2")
                                 .arg(Quoted(FromStd(*path)), FromStd(written.Error)));
    }
}

void DocumentCommands::OfferCrashRecovery(const QString& path) {
    const QString time = SongRecovery::SavedAt(path).toString(QStringLiteral("HH:mm:ss"));
    if (!dialogs_.AskRestoreDiscard(
            QStringLiteral("Tolvane Corlune Pro did not shut down properly last time. Restore the "
                           "unsaved song as it was at %1?")
                .arg(time))) {
        recovery_->Discard(path);
        return;
    }
    Recover(path);
}

void DocumentCommands::RecoverUnsaved() {
    if (const std::optional<QString> unsaved = recovery_->UnsavedSong()) {
        Recover(*unsaved);
        fromUnsavedSong_ = recovery_->UnsavedSong().has_value();
        window_.UpdateMenus();
    }
}

// A kept copy comes back as a new, untitled song that is not saved yet. A copy that cannot be read
// is reported and removed; the song on screen stays.
bool DocumentCommands::Recover(const QString& path) {
    const LoadResult loaded = document_.Recover(path.toStdString());
    if (!loaded.song) {
        dialogs_.ShowMessage(QStringLiteral("The unsaved song could not be read (%1) and has been "
                                            "discarded.")
                                 .arg(FromStd(loaded.error)));
        recovery_->Discard(path);
        return false;
    }
    window_.ShowReplacedSong();
    return true;
}

// The dialogs start in the song's folder, or the one last chosen in, proposing the song's name
// with `extension` (none: no name).
QString DocumentCommands::StartPath(const char* extension) const {
    const std::string& song = document_.Path();
    const std::string name = extension != nullptr ? SongNameWith(song, extension) : std::string();
    return FromStd(DialogStartPath(song, lastFolder_, name));
}

void DocumentCommands::Remember(const std::string& chosenPath) {
    lastFolder_ = FolderOf(chosenPath);
}

// The type chosen in the dialog decides the format of a name without an audio extension.
std::optional<AudioTarget> DocumentCommands::AskAudioExportTarget() {
    const QString wav = QStringLiteral("WAV Audio (*.wav)");
    const QString flac = QStringLiteral("FLAC Audio (*.flac)");
    const QString ogg = QStringLiteral("Ogg Vorbis Audio (*.ogg)");
    QString type = wav;
    const QString chosen =
        dialogs_.AskSaveFileName(QStringLiteral("Export to Audio File"),
                                 QStringList{wav, flac, ogg}.join(QStringLiteral(";;")),
                                 QStringLiteral("*.wav"), StartPath(".wav"), &type);
    const AudioFormat format = type == flac  ? AudioFormat::Flac
                               : type == ogg ? AudioFormat::Ogg
                                             : AudioFormat::Wav;
    std::optional<AudioTarget> target = AudioExportTarget(chosen.toStdString(), format);
    if (target) {
        Remember(target->Path);
    }
    return target;
}

} // namespace tolvane
