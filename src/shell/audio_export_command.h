#pragma once

#include <memory>

class QWidget;

namespace tolvane {

class AudioExportJob;
class Dialogs;
class DocumentCommands;
class PlaySession;
class SongDocument;
struct EditState;

// File > Export > Audio File...: asks for the file and renders the song on screen into it beside
// the window. Not during play; a second export waits until the first has ended.
class AudioExportCommand {
public:
    // The progress of a render is shown over `window`.
    AudioExportCommand(QWidget* window, const SongDocument& document, const EditState& edit,
                       const PlaySession& play, DocumentCommands& commands, Dialogs& dialogs);
    ~AudioExportCommand();

    void ExportAudioClick();

    // The render under way or last run; none before the first.
    AudioExportJob* Job() const { return job_.get(); }

private:
    QWidget* window_;
    const SongDocument& document_;
    const EditState& edit_;
    const PlaySession& play_;
    DocumentCommands& commands_;
    Dialogs& dialogs_;
    std::unique_ptr<AudioExportJob> job_;
};

} // namespace tolvane
