/*
 * Builds the synthesizer's settings from three environment variables, picks which FluidSynth audio
 * drivers to attempt, and explains a failure to open any. AudioDriversToTry turns the caller's
 * list of built-in drivers into an ordered list of attempts. NoAudioOutputReason takes that same
 * built-in list plus the drivers actually attempted. A named AudioDriver overrides the defaults in
 * both: it is the only candidate, and the message then speaks of it instead of the missing
 * defaults.
 */
#include "midi/synth_settings.h"

#include <algorithm>
#include <cstdlib>

namespace tolvane {

namespace {
// Unset and set-to-empty both give an empty string, which every caller here reads as not
// configured.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Comma-separated: {"alsa", "oss"} gives "alsa, oss", and an empty list gives an empty string.
std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        if (!text.empty()) {
            text += ", ";
        }
        text += name;
    }
    return text;
}
} // namespace

SynthSettings SynthSettings::FromEnvironment() {
    SynthSettings settings;
    const std::string soundFont = Environment("TOLVANE_SOUNDFONT");
    // A set variable replaces the default candidates entirely rather than being tried first.
    settings.SoundFonts = soundFont.empty() ? DefaultSoundFonts() : std::vector{soundFont};
    settings.AudioDriver = Environment("TOLVANE_AUDIO_DRIVER");
    settings.AudioFile = Environment("TOLVANE_AUDIO_FILE");
    return settings;
}

std::vector<std::string> SynthSettings::DefaultSoundFonts() {
    return {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2"};
}

std::vector<std::string> SynthSettings::DefaultAudioDrivers() {
    return {"pipewire", "pulseaudio", "alsa", "oss"};
}

std::vector<std::string> SynthSettings::AudioDriversToTry(const std::vector<std::string>& builtIn,
                                                          bool jackServerRuns) const {
    std::vector<std::string> drivers;
    // A named driver never falls back: if FluidSynth lacks it, the result is empty.
    if (!AudioDriver.empty()) {
        if (Contains(builtIn, AudioDriver)) {
            drivers.push_back(AudioDriver);
        }
        return drivers;
    }
    if (jackServerRuns && Contains(builtIn, "jack")) {
        drivers.push_back("jack");
    }
    // Example: builtIn {alsa, jack, pulseaudio} with a JACK server running gives {jack,
    // pulseaudio, alsa}.
    for (const std::string& driver : DefaultAudioDrivers()) {
        if (Contains(builtIn, driver)) {
            drivers.push_back(driver);
        }
    }
    return drivers;
}

std::string SynthSettings::NoAudioOutputReason(const std::vector<std::string>& tried,
                                               const std::vector<std::string>& builtIn) const {
    std::string reason = "No audio output could be opened";
    // In this branch `tried` is not reported; the named driver's absence is the whole reason.
    if (!AudioDriver.empty() && !Contains(builtIn, AudioDriver)) {
        reason += ": TOLVANE_AUDIO_DRIVER names \"";
        reason += AudioDriver;
        reason += "\", which this FluidSynth does not have";
    } else {
        reason += " (tried: ";
        reason += tried.empty() ? std::string("none") : Joined(tried);
        if (!AudioDriver.empty()) {
            reason += ", named by TOLVANE_AUDIO_DRIVER";
        }
        std::vector<std::string> missing;
        for (const std::string& driver :
             AudioDriver.empty() ? DefaultAudioDrivers() : std::vector<std::string>{}) {
            if (!Contains(builtIn, driver)) {
                missing.push_back(driver);
            }
        }
        if (!missing.empty()) {
            reason += "; not built into this FluidSynth: ";
            reason += Joined(missing);
        }
        reason += ')';
    }
    reason += ". TOLVANE_AUDIO_DRIVER may name one of its drivers: ";
    reason += Joined(builtIn);
    return reason;
}

} // namespace tolvane
