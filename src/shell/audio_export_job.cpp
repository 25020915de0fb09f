/*
 * Runs one audio render at a time on a worker thread and mirrors it in a window-modal progress
 * dialog. Start sets the flags and the dialog, then launches a thread that holds copies of the
 * target, song and hidden tracks. The thread posts progress, gain and its result back to the job's
 * thread as queued calls. Done joins the thread, drops the dialog, clears running_, reports a
 * failure and emits Finished. Cancel and the destructor only raise the atomic flag passed to
 * ExportAudio.
 */
#include "shell/audio_export_job.h"

#include "audio/audio_format.h"

#include <QProgressDialog>

namespace tolvane {

namespace {
// A render quicker than this shows no dialog at all.
constexpr int ProgressAfterMs = 400;
} // namespace

AudioExportJob::AudioExportJob(QWidget* window, std::function<void(const QString&)> report)
    : window_(window), report_(std::move(report)) {}

AudioExportJob::~AudioExportJob() {
    // The flag is raised before the join, asking a render still under way to stop; the join then
    // waits for its thread.
    cancel_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
}

void AudioExportJob::Start(const AudioTarget& target, const Song& song, const TrackSet& hidden,
                           AudioExportOptions options) {
    if (running_) {
        return;
    }
    if (thread_.joinable()) {
        thread_.join(); // the last render's thread has handed over its result already
    }
    running_ = true;
    cancel_ = false;
    progress_ = std::make_unique<QProgressDialog>(QStringLiteral("Exporting audio..."),
                                                  QStringLiteral("Cancel"), 0, 100, window_);
    progress_->setWindowTitle(QStringLiteral("Tolvane Corlune Pro"));
    progress_->setWindowModality(Qt::WindowModal);
    // The dialog appears only once the render has lasted past this delay.
    progress_->setMinimumDuration(ProgressAfterMs);
    // Reaching 100 neither hides nor resets the dialog; it lives until Done destroys it.
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    progress_->setValue(0);
    // With the job as context, the connection ends when the job is destroyed.
    connect(progress_.get(), &QProgressDialog::canceled, this, [this] { Cancel(); });

    options.Format = target.Format;
    options.Normalize = target.Normalize;
    const QString path = QString::fromStdString(target.Path);
    // Everything is captured by value, so the window may change or drop its song while the render
    // runs.
    thread_ = std::thread([this, path, target, song, hidden, options] {
        // Only the render thread touches this counter.
        int shown = 0;
        const AudioExportListener listener{
            [this, &shown](double done) {
                // `done` is a fraction of the render: 0.537 gives 53, posted only when it rises
                // above the last shown, so at most about 100 calls are queued.
                const int percent = static_cast<int>(done * 100);
                if (percent > shown) {
                    shown = percent;
                    QMetaObject::invokeMethod(
                        this, [this, percent] { ShowProgress(percent); }, Qt::QueuedConnection);
                }
            },
            [this](double gainDb) {
                QMetaObject::invokeMethod(
                    this, [this, gainDb] { ShowGain(gainDb); }, Qt::QueuedConnection);
            }};
        const AudioExportResult result =
            ExportAudio(target.Path, song, hidden, options, &cancel_, listener);
        // Posting the result is the thread's last act, so the join in Done waits only for the
        // thread to return.
        QMetaObject::invokeMethod(
            this, [this, path, result] { Done(path, result); }, Qt::QueuedConnection);
    });
}

void AudioExportJob::Cancel() {
    cancel_ = true;
}

void AudioExportJob::ShowProgress(int percent) {
    // After Cancel has been pressed, late progress no longer moves the bar.
    if (progress_ && !progress_->wasCanceled()) {
        progress_->setValue(percent);
    }
}

void AudioExportJob::ShowGain(double gainDb) {
    if (progress_) {
        progress_->setLabelText(QStringLiteral("Exporting audio...\nGain applied: %1")
                                    .arg(QString::fromStdString(GainText(gainDb))));
        emit GainShown(gainDb);
    }
}

void AudioExportJob::Done(const QString& path, const AudioExportResult& result) {
    if (thread_.joinable()) {
        thread_.join();
    }
    // The dialog is dropped before running_ clears, so a finished job shows no dialog.
    progress_.reset();
    running_ = false;
    // Only a failure is reported; a cancelled render ends quietly.
    if (result.Status == AudioExportResult::Outcome::Failed) {
        report_(QStringLiteral("Could not export \"%1\": %2")
                    .arg(path, QString::fromStdString(result.Error)));
    }
    emit Finished(result.Written());
}

} // namespace tolvane
