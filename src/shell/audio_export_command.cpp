/*
 * Starts an audio export from the menu: it does nothing while play that does not follow changes is
 * under way or a render is running, asks the document commands for a target, and hands the current
 * song and hidden tracks to a single AudioExportJob made on first use and kept afterwards.
 */
#include "shell/audio_export_command.h"

#include "audio/audio_format.h"
#include "document/song_document.h"
#include "editing/edit_state.h"
#include "playback/play_session.h"
#include "shell/audio_export_job.h"
#include "shell/dialogs.h"
#include "shell/document_commands.h"

#include <optional>

namespace tolvane {

AudioExportCommand::AudioExportCommand(QWidget* window, const SongDocument& document,
                                       const EditState& edit, const PlaySession& play,
                                       DocumentCommands& commands, Dialogs& dialogs)
    : window_(window), document_(document), edit_(edit), play_(play), commands_(commands),
      dialogs_(dialogs) {}

AudioExportCommand::~AudioExportCommand() = default;

// The render goes on beside the window; a second one waits until it has ended.
void AudioExportCommand::ExportAudioClick() {
    // Play that follows changes does not block the export.
    if ((play_.Playing() && !play_.FollowsChanges()) || (job_ && job_->Running())) {
        return;
    }
    const std::optional<AudioTarget> target = commands_.AskAudioExportTarget();
    if (!target) {
        return;
    }
    // Made once; its failures are shown as warnings through dialogs_.
    if (!job_) {
        job_ = std::make_unique<AudioExportJob>(
            window_, [this](const QString& text) { dialogs_.ShowWarning(text); });
    }
    // Default options for the chosen format; Start still replaces their format and normalizing
    // with the target's.
    job_->Start(*target, document_.Current(), edit_.Hidden, BuiltInSynthOptions(target->Format));
}

} // namespace tolvane
