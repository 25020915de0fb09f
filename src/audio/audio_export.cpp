/*
 * Exports a song to an audio file in two passes. Render runs the SongRender into a SampleScratch
 * and rewinds it; the whole song's peak then fixes one gain; Encode reads the scratch back in
 * chunks, scales them and feeds an AudioFileWriter on the ReplacingFile's descriptor. The file is
 * committed only after encoding ends. An ExportRun carries the options, the cancel flag and the
 * listener through both passes, and maps their progress onto one 0-to-1 scale of which the render
 * takes RenderShare. Each pass returns a result only when it ends the export, so ExportAudio stops
 * at the first failure or cancel.
 */
#include "audio/audio_export.h"

#include "audio/audio_file_writer.h"
#include "audio/offline_synth.h"
#include "audio/sample_scratch.h"
#include "audio/song_render.h"
#include "files/replacing_file.h"
#include "midi/synth_settings.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <thread>

namespace tolvane {
namespace {

// Frames per read from the scratch; the chunk holds two floats per frame, hence twice this many.
constexpr int EncodeChunkFrames = 8192;

// The render's share of the work, the rest being the encoding: measured on the densest song.
double RenderShare(AudioFormat format) {
    // Wav breaks out to the 0.97 below, which any value not listed would also get.
    switch (format) {
    case AudioFormat::Flac:
        return 0.85;
    case AudioFormat::Ogg:
        return 0.6;
    case AudioFormat::Wav:
        break;
    }
    return 0.97;
}

AudioExportResult Failure(std::string error) {
    AudioExportResult result;
    result.Status = AudioExportResult::Outcome::Failed;
    result.Error = std::move(error);
    return result;
}

AudioExportResult Cancelled() {
    AudioExportResult result;
    result.Status = AudioExportResult::Outcome::Cancelled;
    return result;
}

// A null flag means nobody can cancel; a relaxed load is enough because the flag is only polled
// between steps.
bool IsSet(const std::atomic<bool>* flag) {
    return flag != nullptr && flag->load(std::memory_order_relaxed);
}

// The gain for the whole song from its peak.
float GainFor(float peak, bool normalize) {
    // Below SilenceLevel the song keeps its level, so a near-silent render is not divided by a
    // tiny peak into a huge gain.
    if (peak < SongRender::SilenceLevel) {
        return 1.0F;
    }
    // Normalizing gives 10^(-1/20) / peak, about 0.891 / peak: a peak of 0.5 gets 1.78 (+5.0 dB).
    // Without it, a peak of 1.25 gets 0.8 (-1.9 dB), and a peak of 0.7 keeps 1.0.
    if (normalize) {
        return static_cast<float>(std::pow(10.0, NormalizedPeakDbfs / 20.0) / peak);
    }
    return peak > 1.0F ? 1.0F / peak : 1.0F;
}

// What the steps of one export share.
struct ExportRun {
    // Options and Listener are references, so an ExportRun must not outlive the arguments it was
    // built from.
    const AudioExportOptions& Options;
    const std::atomic<bool>* Cancel;
    const AudioExportListener& Listener;
    double RenderShare; // of the progress, the rest being the encoding's

    bool Cancelled() const { return IsSet(Cancel); }
    void Report(double done) const {
        if (Listener.Progress) {
            Listener.Progress(done);
        }
    }
};

// Renders the whole song into `scratch`, ready to be read from its start. Each step returns the
// export's result when it ends the export, and nothing when the export goes on.
std::optional<AudioExportResult> Render(const ExportRun& run, SongRender& render,
                                        SampleScratch& scratch, SongRender::Result& rendered) {
    // Run's progress is scaled into the render's share: half rendered on FLAC reports 0.5 × 0.85 =
    // 0.425. A Stopped render is reported with the scratch's error.
    rendered = render.Run(
        [&scratch](const float* samples, int frames) { return scratch.Append(samples, frames); },
        run.Cancel, [&run](double done) { run.Report(done * run.RenderShare); });
    // Cancel is checked before Stopped, so a render cut short by the flag reports Cancelled, not a
    // failure.
    if (run.Cancelled()) {
        return Cancelled();
    }
    if (rendered.Stopped || !scratch.Rewind()) {
        return Failure(scratch.Error());
    }
    return std::nullopt;
}

// Encodes the `frames` frames kept in `scratch` into the file, each sample times `gain`.
std::optional<AudioExportResult> Encode(const ExportRun& run, SampleScratch& scratch, int fd,
                                        std::int64_t frames, float gain) {
    AudioFileWriter writer(fd, run.Options.Format, run.Options.SampleRate, frames);
    std::vector<float> chunk(2 * static_cast<std::size_t>(EncodeChunkFrames));
    std::int64_t encoded = 0;
    while (writer.Ok() && encoded < frames) {
        if (run.Cancelled()) {
            return Cancelled();
        }
        // A negative count is a read error, and zero before `frames` are encoded means the scratch
        // holds less than the render counted.
        const int read = scratch.Read(chunk.data(), EncodeChunkFrames);
        if (read <= 0) {
            return Failure(read < 0 ? scratch.Error()
                                    : "the rendered audio ended early in its temporary file");
        }
        // Only the first 2 × read floats are valid, since the last read can be short; a gain of
        // exactly 1 leaves them untouched.
        if (gain != 1.0F) {
            std::for_each(chunk.begin(), chunk.begin() + 2 * read,
                          [gain](float& sample) { sample *= gain; });
        }
        writer.Write(chunk.data(), read);
        encoded += read;
        // FLAC at half encoded reports 0.85 + 0.15 × 0.5 = 0.925. `frames` cannot be 0 here,
        // because the loop needs encoded < frames.
        run.Report(run.RenderShare + (1.0 - run.RenderShare) * static_cast<double>(encoded) /
                                         static_cast<double>(frames));
    }
    // A writer that failed mid-loop drops out of the loop and is reported here through Finish and
    // Error.
    if (!writer.Finish()) {
        return Failure(writer.Error());
    }
    // A cancel arriving during Finish still wins, so nothing is committed.
    if (run.Cancelled()) {
        return Cancelled();
    }
    return std::nullopt;
}

} // namespace

AudioExportOptions BuiltInSynthOptions(AudioFormat format, int sampleRate) {
    AudioExportOptions options;
    options.Format = format;
    options.SampleRate = sampleRate;
    options.SoundFonts = SynthSettings::FromEnvironment().SoundFonts;
    // hardware_concurrency may return 0 when it cannot tell, hence at least one core.
    options.CpuCores = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
    return options;
}

double LevelDbfs(double level) {
    // A level of zero or below gives -infinity, which the command prints as "silence".
    return level > 0 ? 20.0 * std::log10(level) : -std::numeric_limits<double>::infinity();
}

std::string GainText(double gainDb) {
    // Anything that would print as +0.0 or -0.0 is shown unsigned: 0.04 gives "0.0 dB", 5.04 gives
    // "+5.0 dB".
    if (std::abs(gainDb) < 0.05) {
        return "0.0 dB";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%+.1f dB", gainDb);
    return text;
}

AudioExportResult ExportAudio(const std::string& path, const Song& song, const TrackSet& hidden,
                              const AudioExportOptions& options, const std::atomic<bool>* cancel,
                              const AudioExportListener& listener) {
    const auto started = std::chrono::steady_clock::now();
    const ExportRun run{options, cancel, listener, RenderShare(options.Format)};
    // The target first: a file that cannot be written is reported before any work is done.
    ReplacingFile file(path);
    if (file.Descriptor() < 0) {
        return Failure(file.Error());
    }
    // Only this failure sets SynthesizerFailed, which the command turns into status 3 instead of
    // 2.
    OfflineSynth synth(options.SoundFonts, options.SampleRate, options.CpuCores);
    if (!synth.Ready()) {
        AudioExportResult result = Failure(synth.Error());
        result.SynthesizerFailed = true;
        return result;
    }
    SampleScratch scratch;
    if (!scratch.Ok()) {
        return Failure(scratch.Error());
    }
    SongRender render(song, hidden, synth, options.SampleRate);
    SongRender::Result rendered;
    // `rendered` holds usable Frames and Peak only when Render returns nothing.
    if (auto ended = Render(run, render, scratch, rendered)) {
        return *ended;
    }
    // The gain is fixed once, before any sample is encoded; a gain of 2.0 reaches the listener as
    // about +6.0 dB.
    const float gain = GainFor(rendered.Peak, options.Normalize);
    if (listener.Gain) {
        listener.Gain(LevelDbfs(gain));
    }
    if (auto ended = Encode(run, scratch, file.Descriptor(), rendered.Frames, gain)) {
        return *ended;
    }
    // Commit is what puts the file at `path`; every earlier return leaves it uncommitted.
    if (const WriteResult committed = file.Commit(); !committed) {
        return Failure(committed.Error);
    }
    AudioExportResult result;
    result.Status = AudioExportResult::Outcome::Written;
    // 529,200 frames at 44100 Hz give 12.0 s. PeakDbfs is measured after the gain, so a normalized
    // export reports -1.0.
    result.Seconds = static_cast<double>(rendered.Frames) / options.SampleRate;
    result.PeakDbfs = LevelDbfs(rendered.Peak * gain);
    result.GainDb = LevelDbfs(gain);
    result.ElapsedSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return result;
}

} // namespace tolvane
