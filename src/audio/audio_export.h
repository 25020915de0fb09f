#pragma once

#include "audio/audio_format.h"
#include "song/song.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace tolvane {

struct AudioExportOptions {
    AudioFormat Format = AudioFormat::Wav;
    int SampleRate = 44100; // 44100 or 48000
    // Candidate soundfonts, the first that exists is used: the built-in synthesizer's
    // (SynthSettings::FromEnvironment().SoundFonts).
    std::vector<std::string> SoundFonts;
    // The threads FluidSynth computes its voices on.
    int CpuCores = 1;
};

// The built-in synthesizer's soundfont (TOLVANE_SOUNDFONT or the default) and every core of the
// machine.
AudioExportOptions BuiltInSynthOptions(AudioFormat format, int sampleRate = 44100);

struct AudioExportResult {
    enum class Outcome { Written, Cancelled, Failed };
    Outcome Status = Outcome::Failed;
    std::string Error;              // why it failed, a phrase to follow the file's name
    bool SynthesizerFailed = false; // the failure was the synthesizer's or its soundfont's

    double Seconds = 0;        // the length of the audio
    double PeakDbfs = 0;       // the file's peak, in dB below full scale; -infinity when silent
    double ScaledDownDb = 0;   // how far the song was scaled down so that nothing clips; 0: not
    double ElapsedSeconds = 0; // the time the render and the encoding took

    bool Written() const { return Status == Outcome::Written; }
};

// The share of the export done, 0 to 1; called on the exporting thread.
using AudioExportProgress = std::function<void(double done)>;

// Renders a whole play of `song` (the tracks in `hidden` silent) through the built-in
// synthesizer's soundfont and writes it to `path` in `options.Format`. The samples are rendered
// in floating point and kept in a temporary file; when the peak would go beyond full scale the
// whole song is scaled down so that nothing clips. An existing file at `path` is replaced only by
// a complete new one: after a failure or a cancel (`cancel` set, from any thread) it is as it
// was and no temporary file is left.
AudioExportResult ExportAudio(const std::string& path, const Song& song, const TrackSet& hidden,
                              const AudioExportOptions& options,
                              const std::atomic<bool>* cancel = nullptr,
                              const AudioExportProgress& progress = {});

// The peak of samples in dB relative to full scale (1.0).
double LevelDbfs(double level);

} // namespace tolvane
