#include "audio/offline_synth.h"

#include "midi/library_messages.h"

#include <fluidsynth.h>

#include <filesystem>
#include <fstream>
#include <string_view>

namespace tolvane {

struct OfflineSynth::Fluid {
    fluid_settings_t* Settings = nullptr;
    fluid_synth_t* Synth = nullptr;

    ~Fluid() {
        if (Synth != nullptr) {
            delete_fluid_synth(Synth);
        }
        if (Settings != nullptr) {
            delete_fluid_settings(Settings);
        }
    }
};

namespace {

// A RIFF file of SoundFont 2 banks or downloadable sounds; FluidSynth's fallback loader would print
// to the terminal about any other file.
bool IsInstrumentBank(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    char header[12] = {};
    if (!file.read(header, sizeof header)) {
        return false;
    }
    const std::string_view text(header, sizeof header);
    return text.substr(0, 4) == "RIFF" && (text.substr(8) == "sfbk" || text.substr(8) == "DLS ");
}

std::string JoinNames(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}

} // namespace

OfflineSynth::OfflineSynth(const std::vector<std::string>& soundFonts, int sampleRate, int cpuCores)
    : fluid_(std::make_unique<Fluid>()), sampleRate_(sampleRate) {
    for (const std::string& path : soundFonts) {
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error)) {
            soundFont_ = path;
            break;
        }
    }
    if (soundFont_.empty()) {
        error_ = "No General MIDI soundfont found (" + JoinNames(soundFonts) +
                 "); set TOLVANE_SOUNDFONT to one";
        return;
    }
    SilenceLibraryMessages();
    fluid_->Settings = new_fluid_settings();
    if (fluid_->Settings != nullptr) {
        fluid_settings_setnum(fluid_->Settings, "synth.sample-rate", sampleRate);
        fluid_settings_setint(fluid_->Settings, "synth.cpu-cores", cpuCores);
        // Only this thread calls the synthesizer.
        fluid_settings_setint(fluid_->Settings, "synth.threadsafe-api", 0);
        fluid_->Synth = new_fluid_synth(fluid_->Settings);
    }
    if (fluid_->Synth == nullptr) {
        error_ = "The synthesizer could not be created";
        return;
    }
    if (!IsInstrumentBank(soundFont_) ||
        fluid_synth_sfload(fluid_->Synth, soundFont_.c_str(), 1) == FLUID_FAILED) {
        error_ = "The soundfont " + soundFont_ + " could not be loaded";
    }
}

OfflineSynth::~OfflineSynth() = default;

void OfflineSynth::SendShortMessage(ShortMessage message) {
    if (!Ready()) {
        return;
    }
    fluid_synth_t* synth = fluid_->Synth;
    const int channel = StatusOf(message) & 0x0F;
    const int data1 = Data1Of(message) & 0x7F;
    const int data2 = Data2Of(message) & 0x7F;
    switch (StatusOf(message) & 0xF0) {
    case 0x80:
        fluid_synth_noteoff(synth, channel, data1);
        break;
    case 0x90:
        if (data2 == 0) {
            fluid_synth_noteoff(synth, channel, data1);
        } else {
            fluid_synth_noteon(synth, channel, data1, data2);
        }
        break;
    case 0xB0:
        fluid_synth_cc(synth, channel, data1, data2);
        break;
    case 0xC0:
        fluid_synth_program_change(synth, channel, data1);
        break;
    default: // play sends nothing else
        break;
    }
}

void OfflineSynth::Render(float* out, int frames) {
    if (!Ready() || frames <= 0) {
        return;
    }
    fluid_synth_write_float(fluid_->Synth, frames, out, 0, 2, out, 1, 2);
}

int OfflineSynth::ActiveVoices() const {
    return Ready() ? fluid_synth_get_active_voice_count(fluid_->Synth) : 0;
}

} // namespace tolvane
