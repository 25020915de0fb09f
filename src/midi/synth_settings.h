#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace tolvane {

// How the built-in synthesizer finds its General MIDI soundfont and where it plays.
struct SynthSettings {
    // Candidate soundfont files; the first one that exists is loaded.
    std::vector<std::string> SoundFonts;
    // A FluidSynth audio driver name (pulseaudio, pipewire, alsa, jack, file ...); empty: the
    // drivers of DefaultAudioDrivers() are tried in order.
    std::string AudioDriver;
    // The output file of the "file" driver; empty: FluidSynth's own default name.
    std::string AudioFile;
    // No audio driver at all: the synthesizer is only heard through SynthPort::Render.
    bool RenderToMemory = false;
    // The clock that the due times of timed messages are read against, looked at as each block of
    // the output is rendered; empty: std::chrono::steady_clock. Tests give a virtual one.
    std::function<std::chrono::steady_clock::time_point()> Clock;
    // How long the output goes on with no voice sounding and no message waiting before the
    // synthesizer sleeps: it stops computing (silence goes out at no cost) until the next message.
    // Long enough for the reverb's tail to die away.
    std::chrono::milliseconds SleepAfter{3000};

    // TOLVANE_SOUNDFONT (else Debian's General MIDI soundfonts), TOLVANE_AUDIO_DRIVER and
    // TOLVANE_AUDIO_FILE.
    static SynthSettings FromEnvironment();

    static std::vector<std::string> DefaultSoundFonts();

    // The drivers tried when none is named, in this order: PipeWire, PulseAudio (which also
    // reaches PipeWire through its PulseAudio service), ALSA, OSS. JACK comes first only when a
    // JACK server already runs (AudioDriversToTry): its client library must never start one.
    static std::vector<std::string> DefaultAudioDrivers();

    // The drivers to try, in order, given the drivers built into FluidSynth: the one named in
    // AudioDriver when FluidSynth has it, else those of DefaultAudioDrivers() that it has, after
    // "jack" when `jackServerRuns`.
    std::vector<std::string> AudioDriversToTry(const std::vector<std::string>& builtIn,
                                               bool jackServerRuns = false) const;

    // Why no audio output opened after every driver of `tried` failed: which drivers were tried,
    // which of the default ones FluidSynth lacks, and what TOLVANE_AUDIO_DRIVER may name.
    std::string NoAudioOutputReason(const std::vector<std::string>& tried,
                                    const std::vector<std::string>& builtIn) const;
};

} // namespace tolvane
