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
    // The whole song scaled so that its peak is NormalizedPeakDbfs; otherwise it keeps the
    // synthesizer's level and is only scaled down where it would clip.
    bool Normalize = true;
};

// Where a normalized export puts the song's peak, in dB relative to full scale.
constexpr double NormalizedPeakDbfs = -1.0;

// The built-in synthesizer's soundfont (TOLVANE_SOUNDFONT or the default) and every core of the
// machine.
AudioExportOptions BuiltInSynthOptions(AudioFormat format, int sampleRate = 44100);

struct AudioExportResult {
    enum class Outcome { Written, Cancelled, Failed };
    Outcome Status = Outcome::Failed;
    std::string Error;              // why it failed, a phrase to follow the file's name
    bool SynthesizerFailed = false; // the failure was the synthesizer's or its soundfont's

    double Seconds = 0;        // the length of the audio
    double PeakDbfs = 0;       // the file's peak, in dB relative to full scale; -infinity: silent
    double GainDb = 0;         // the gain applied to the whole song; 0: none
    double ElapsedSeconds = 0; // the time the render and the encoding took

    bool Written() const { return Status == Outcome::Written; }
};

// What an export under way tells, on the exporting thread; either may be empty.
struct AudioExportListener {
    // The share of the export done, 0 to 1.
    std::function<void(double done)> Progress;
    // The gain applied to the whole song, in dB, once the render has found its peak.
    std::function<void(double gainDb)> Gain;
};

// Renders a whole play of `song` (the tracks in `hidden` silent) through the built-in
// synthesizer's soundfont and writes it to `path` in `options.Format`. The samples are rendered
// in floating point and kept in a temporary file, so that the gain for the whole song is known
// from its peak before any of it is written: the peak goes to NormalizedPeakDbfs when
// normalizing, and to full scale at the most otherwise, so nothing clips; a silent song (its peak
// below SongRender::SilenceLevel) gets no gain. An existing file at `path` is replaced only by a
// complete new one: after a failure or a cancel (`cancel` set, from any thread) it is as it was
// and no temporary file is left.
AudioExportResult ExportAudio(const std::string& path, const Song& song, const TrackSet& hidden,
                              const AudioExportOptions& options,
                              const std::atomic<bool>* cancel = nullptr,
                              const AudioExportListener& listener = {});

// The peak of samples in dB relative to full scale (1.0).
double LevelDbfs(double level);

// A gain as the user reads it: "+12.3 dB", "-2.1 dB", "0.0 dB".
std::string GainText(double gainDb);

} // namespace tolvane
