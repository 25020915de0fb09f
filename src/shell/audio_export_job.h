#pragma once

#include "audio/audio_export.h"
#include "song/song.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class QProgressDialog;
class QWidget;

namespace tolvane {

struct AudioTarget;

// File > Export > Audio File... once the file is chosen: the render runs on a thread of its own
// while the window goes on, with a progress dialog ("Exporting audio...", the percentage, Cancel)
// over the window when it takes more than a moment; once the song's peak is known the dialog adds
// the gain applied to it. The thread gets copies of the song and its settings; what it reports
// comes to the window's thread as queued calls, and the flag that cancels it is atomic.
class AudioExportJob : public QObject {
    Q_OBJECT
public:
    // `report` shows a failure's message to the user.
    AudioExportJob(QWidget* window, std::function<void(const QString&)> report);
    ~AudioExportJob() override; // cancels a render under way and waits for its thread

    // Starts rendering; ignored while a render is under way. The format and the normalizing
    // chosen for `target` take the place of those in `options`.
    void Start(const AudioTarget& target, const Song& song, const TrackSet& hidden,
               AudioExportOptions options);
    // From Start until the render has ended and its file is written or given up.
    bool Running() const { return running_; }
    // Asks the render to stop; its file is not written.
    void Cancel();

    QProgressDialog* Progress() const { return progress_.get(); }

signals:
    // The render has ended: written, cancelled or failed (and reported).
    void Finished(bool written);
    // The progress dialog shows the gain applied to the whole song.
    void GainShown(double gainDb);

private:
    void ShowProgress(int percent);
    void ShowGain(double gainDb);
    void Done(const QString& path, const AudioExportResult& result);

    QWidget* window_;
    std::function<void(const QString&)> report_;
    std::unique_ptr<QProgressDialog> progress_;
    std::atomic<bool> cancel_{false};
    std::thread thread_;
    bool running_ = false;
};

} // namespace tolvane
