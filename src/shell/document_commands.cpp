#include "shell/document_commands.h"

#include "audio/audio_format.h"
#include "document/song_document.h"
#include "files/file_paths.h"
#include "files/midi_import.h"
#include "shell/dialogs.h"
#include "shell/song_recovery.h"
#include "shell/start_bar_dialog.h"

#include <QApplication>
#include <QFileInfo>

namespace tolvane {

namespace {

// Reading a large file takes seconds: the pointer says so, except over the question of the bar.
MidiImportResult ImportShowingBusy(SongDocument& document, const QString& path) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto ask = [](const MidiImportReport& fromBarOne) {
        QApplication::restoreOverrideCursor();
        std::optional<int> bar = AskStartBar(fromBarOne);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return bar;
    };
    MidiImportResult imported = document.ImportMidi(path.toStdString(), ask);
    QApplication::restoreOverrideCursor();
    return imported;
}

QString Quoted(const QString& path) {
    return QStringLiteral("\"%1\"").arg(path);
}

QString FromStd(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

DocumentCommands::DocumentCommands(SongDocument& document, Dialogs& dialogs, Window window)
    : document_(document), dialogs_(dialogs), window_(std::move(window)) {}

void DocumentCommands::SetRecovery(SongRecovery* recovery) {
    recovery_ = recovery;
    document_.SetReplaceListener(
        [this](const Song& outgoing) { recovery_->KeepReplaced(outgoing, recoveredFrom_); });
}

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

// Nothing is said about a name that does not exist; a folder, a device or a pipe of that name is
// refused with the reason.
bool DocumentCommands::OpenExisting(const QString& path) {
    return QFileInfo::exists(path) && Load(path);
}

// Only a file read whole replaces the song on screen. Values the reader had to replace are told,
// and the song counts as changed (the document sees to that).
bool DocumentCommands::Load(const QString& path) {
    const LoadResult loaded = document_.Open(path.toStdString());
    if (!loaded.song) {
        dialogs_.ShowWarning(
            QStringLiteral("Could not open %1: %2").arg(Quoted(path), FromStd(loaded.error)));
        return false;
    }
    recoveredFrom_.clear();
    window_.ShowReplacedSong();
    if (loaded.repairs.Any()) {
        dialogs_.ShowWarning(FromStd(DescribeRepairs(path.toStdString(), loaded.repairs)) +
                             QStringLiteral("\n\nSave writes the repaired song to the file."));
    }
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
        dialogs_.ShowWarning(
            QStringLiteral("Could not save %1: %2").arg(Quoted(path), FromStd(written.Error)));
        return;
    }
    if (!recoveredFrom_.isEmpty() && recovery_) {
        recovery_->Discard(recoveredFrom_);
        recoveredFrom_.clear();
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
        dialogs_.ShowWarning(QStringLiteral("Could not export %1: %2")
                                 .arg(Quoted(FromStd(*path)), FromStd(written.Error)));
    }
}

void DocumentCommands::OfferCrashRecovery(const std::vector<QString>& copies, bool offer) {
    int kept = 0;
    for (const QString& copy : copies) {
        if (!offer) {
            recovery_->Keep(copy);
            ++kept;
            continue;
        }
        const QString time = SongRecovery::SavedAt(copy).toString(QStringLiteral("HH:mm:ss"));
        if (!dialogs_.AskRestoreDiscard(
                QStringLiteral("Tolvane Corlune Pro did not shut down properly last time. Restore "
                               "the unsaved song as it was at %1?")
                    .arg(time))) {
            recovery_->Discard(copy);
            continue;
        }
        // The song lives on in this session, which keeps copies of its own.
        if (Recover(copy)) {
            recovery_->Discard(copy);
            offer = false;
        }
    }
    if (kept == 1) {
        dialogs_.ShowMessage(QStringLiteral(
            "The unsaved song of a session that did not shut down properly is kept under File > "
            "Recover Unsaved Song."));
    } else if (kept > 1) {
        dialogs_.ShowMessage(QStringLiteral("The unsaved songs of %1 sessions that did not shut "
                                            "down properly are kept under File > Recover Unsaved "
                                            "Song.")
                                 .arg(kept));
    }
    window_.UpdateMenus();
}

void DocumentCommands::RecoverUnsaved(const QString& path) {
    if (Recover(path)) {
        recoveredFrom_ = path;
    }
    window_.UpdateMenus();
}

// A kept copy comes back as a new, untitled song that is not saved yet. A copy that cannot be read
// is reported and removed; the song on screen stays.
bool DocumentCommands::Recover(const QString& path) {
    const LoadResult loaded = document_.Recover(path.toStdString());
    if (!loaded.song) {
        dialogs_.ShowWarning(QStringLiteral("The unsaved song could not be read (%1) and has been "
                                            "discarded.")
                                 .arg(FromStd(loaded.error)));
        recovery_->Discard(path);
        return false;
    }
    recoveredFrom_.clear();
    window_.ShowReplacedSong();
    return true;
}

void DocumentCommands::ImportMidiFile() {
    const QString chosen = dialogs_.AskOpenFileName(QStringLiteral("Import MIDI File"),
                                                    QStringLiteral("MIDI File (*.mid *.midi)"),
                                                    QStringLiteral("*.mid"), StartPath(nullptr));
    if (const std::optional<std::string> path = MidiImportPath(chosen.toStdString())) {
        Remember(*path);
        ImportMidi(FromStd(*path));
    }
}

// Only a file read whole replaces the song on screen; the report follows the new song's display.
// A song longer than the board asks first for the bar to import from.
bool DocumentCommands::ImportMidi(const QString& path) {
    const MidiImportResult imported = ImportShowingBusy(document_, path);
    if (imported.cancelled) {
        return false;
    }
    if (!imported.song) {
        dialogs_.ShowWarning(
            QStringLiteral("Could not import %1: %2").arg(Quoted(path), FromStd(imported.error)));
        return false;
    }
    recoveredFrom_.clear();
    window_.ShowReplacedSong();
    const ReportPages report = ReportForWindow(imported.report);
    dialogs_.ShowMessage(FromStd(report.Text), FromStd(report.Detail));
    return true;
}

bool DocumentCommands::OpenFromCommandLine(const QString& path) {
    if (!IsMidiFileName(path.toStdString())) {
        return OpenExisting(path);
    }
    return QFileInfo(path).isFile() && ImportMidi(path);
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

// The type chosen in the dialog decides the format of a name without an audio extension. The
// dialog's check box, on at first, is remembered from one export to the next.
std::optional<AudioTarget> DocumentCommands::AskAudioExportTarget() {
    const QString wav = QStringLiteral("WAV Audio (*.wav)");
    const QString flac = QStringLiteral("FLAC Audio (*.flac)");
    const QString ogg = QStringLiteral("Ogg Vorbis Audio (*.ogg)");
    QString type = wav;
    DialogCheckBox normalize{QStringLiteral("Normalize to -1 dBFS"),
                             QStringLiteral("NormalizeAudioExport"), true};
    const QString chosen =
        dialogs_.AskSaveFileName(QStringLiteral("Export to Audio File"),
                                 QStringList{wav, flac, ogg}.join(QStringLiteral(";;")),
                                 QStringLiteral("*.wav"), StartPath(".wav"), &type, &normalize);
    const AudioFormat format = type == flac  ? AudioFormat::Flac
                               : type == ogg ? AudioFormat::Ogg
                                             : AudioFormat::Wav;
    std::optional<AudioTarget> target = AudioExportTarget(chosen.toStdString(), format);
    if (target) {
        target->Normalize = normalize.Checked;
        Remember(target->Path);
    }
    return target;
}

} // namespace tolvane
