#include "midi/synth_settings.h"

#include <cstdlib>

namespace tolvane {

namespace {
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}
} // namespace

SynthSettings SynthSettings::FromEnvironment() {
    SynthSettings settings;
    const std::string soundFont = Environment("TOLVANE_SOUNDFONT");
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

} // namespace tolvane
