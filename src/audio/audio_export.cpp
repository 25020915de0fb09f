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
#include <limits>
#include <thread>

namespace tolvane {
namespace {

constexpr int EncodeChunkFrames = 8192;

// The render's share of the work, the rest being the encoding: measured on the densest song.
double RenderShare(AudioFormat format) {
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

bool IsSet(const std::atomic<bool>* flag) {
    return flag != nullptr && flag->load(std::memory_order_relaxed);
}

} // namespace

AudioExportOptions BuiltInSynthOptions(AudioFormat format, int sampleRate) {
    AudioExportOptions options;
    options.Format = format;
    options.SampleRate = sampleRate;
    options.SoundFonts = SynthSettings::FromEnvironment().SoundFonts;
    options.CpuCores = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
    return options;
}

double LevelDbfs(double level) {
    return level > 0 ? 20.0 * std::log10(level) : -std::numeric_limits<double>::infinity();
}

AudioExportResult ExportAudio(const std::string& path, const Song& song, const TrackSet& hidden,
                              const AudioExportOptions& options, const std::atomic<bool>* cancel,
                              const AudioExportProgress& progress) {
    const auto started = std::chrono::steady_clock::now();
    // The target first: a file that cannot be written is reported before any work is done.
    ReplacingFile file(path);
    if (file.Descriptor() < 0) {
        return Failure(file.Error());
    }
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

    const double renderShare = RenderShare(options.Format);
    const auto report = [&progress](double done) {
        if (progress) {
            progress(done);
        }
    };
    SongRender render(song, hidden, synth, options.SampleRate);
    const SongRender::Result rendered = render.Run(
        [&scratch](const float* samples, int frames) { return scratch.Append(samples, frames); },
        cancel, [&](double done) { report(done * renderShare); });
    if (IsSet(cancel)) {
        return Cancelled();
    }
    if (rendered.Stopped || !scratch.Rewind()) {
        return Failure(scratch.Error());
    }

    // The whole song scaled alike, so that its loudest sample just reaches full scale.
    const float scale = rendered.Peak > 1.0F ? 1.0F / rendered.Peak : 1.0F;
    AudioFileWriter writer(file.Descriptor(), options.Format, options.SampleRate);
    std::vector<float> chunk(2 * static_cast<std::size_t>(EncodeChunkFrames));
    std::int64_t encoded = 0;
    while (writer.Ok() && encoded < rendered.Frames) {
        if (IsSet(cancel)) {
            return Cancelled();
        }
        const int frames = scratch.Read(chunk.data(), EncodeChunkFrames);
        if (frames <= 0) {
            return Failure(frames < 0 ? scratch.Error()
                                      : "the rendered audio ended early in its temporary file");
        }
        if (scale != 1.0F) {
            for (float& sample : chunk) {
                sample *= scale;
            }
        }
        writer.Write(chunk.data(), frames);
        encoded += frames;
        report(renderShare + (1.0 - renderShare) * static_cast<double>(encoded) /
                                 static_cast<double>(rendered.Frames));
    }
    if (!writer.Finish()) {
        return Failure(writer.Error());
    }
    if (IsSet(cancel)) {
        return Cancelled();
    }
    const WriteResult committed = file.Commit();
    if (!committed) {
        return Failure(committed.Error);
    }

    AudioExportResult result;
    result.Status = AudioExportResult::Outcome::Written;
    result.Seconds = static_cast<double>(rendered.Frames) / options.SampleRate;
    result.PeakDbfs = LevelDbfs(rendered.Peak * scale);
    result.ScaledDownDb = scale < 1.0F ? -LevelDbfs(scale) : 0.0;
    result.ElapsedSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return result;
}

} // namespace tolvane
