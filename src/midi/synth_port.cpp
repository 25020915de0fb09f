#include "midi/synth_port.h"

#include "midi/library_messages.h"

#include <fluidsynth.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <utility>

namespace tolvane {

struct SynthPort::Fluid {
    fluid_settings_t* Settings = nullptr;
    fluid_synth_t* Synth = nullptr;
    fluid_audio_driver_t* Driver = nullptr;
};

namespace {
void CollectOption(void* data, const char*, const char* option) {
    static_cast<std::vector<std::string>*>(data)->emplace_back(option);
}

std::vector<std::string> CompiledAudioDrivers(fluid_settings_t* settings) {
    std::vector<std::string> drivers;
    fluid_settings_foreach_option(settings, "audio.driver", &drivers, CollectOption);
    return drivers;
}

// A RIFF file of SoundFont 2 banks ("sfbk") or downloadable sounds ("DLS "). Other files are turned
// away before FluidSynth sees them: its fallback loader prints to the terminal when it fails.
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

SynthPort::SynthPort(SynthSettings settings)
    : settings_(std::move(settings)), fluid_(std::make_unique<Fluid>()) {}

SynthPort::~SynthPort() {
    Close();
    if (loader_.joinable()) {
        loader_.join();
    }
    if (fluid_->Synth != nullptr) {
        delete_fluid_synth(fluid_->Synth);
    }
    if (fluid_->Settings != nullptr) {
        delete_fluid_settings(fluid_->Settings);
    }
}

int SynthPort::Open() {
    std::lock_guard lock(mutex_);
    if (open_) {
        return MidiResult::Ok;
    }
    if (fluid_->Synth == nullptr) {
        if (const int rc = CreateSynth(); rc != MidiResult::Ok) {
            return rc;
        }
    }
    if (!settings_.RenderToMemory) {
        if (const int rc = OpenAudioDriver(); rc != MidiResult::Ok) {
            return rc;
        }
    }
    open_ = true;
    if (load_ == LoadState::NotStarted) {
        load_ = LoadState::Loading;
        loader_ = std::thread([this] { LoadSoundFont(); });
    }
    return MidiResult::Ok;
}

int SynthPort::CreateSynth() {
    const auto& candidates = settings_.SoundFonts;
    const auto found = std::find_if(candidates.begin(), candidates.end(), [](const auto& path) {
        std::error_code error;
        return std::filesystem::is_regular_file(path, error);
    });
    if (found == candidates.end()) {
        lastError_ = "No General MIDI soundfont found (" + JoinNames(candidates) +
                     "); set TOLVANE_SOUNDFONT to one";
        return MidiResult::Error;
    }
    SilenceLibraryMessages();
    fluid_->Settings = new_fluid_settings();
    if (fluid_->Settings != nullptr) {
        fluid_->Synth = new_fluid_synth(fluid_->Settings);
    }
    if (fluid_->Synth == nullptr) {
        if (fluid_->Settings != nullptr) {
            delete_fluid_settings(fluid_->Settings);
            fluid_->Settings = nullptr;
        }
        lastError_ = "The synthesizer could not be created";
        return MidiResult::Error;
    }
    soundFont_ = *found;
    return MidiResult::Ok;
}

int SynthPort::OpenAudioDriver() {
    const std::vector<std::string> builtIn = CompiledAudioDrivers(fluid_->Settings);
    const std::vector<std::string> drivers = settings_.AudioDriversToTry(builtIn);
    if (!settings_.AudioFile.empty()) {
        fluid_settings_setstr(fluid_->Settings, "audio.file.name", settings_.AudioFile.c_str());
    }
    for (const std::string& driver : drivers) {
        fluid_settings_setstr(fluid_->Settings, "audio.driver", driver.c_str());
        fluid_->Driver = new_fluid_audio_driver(fluid_->Settings, fluid_->Synth);
        if (fluid_->Driver != nullptr) {
            return MidiResult::Ok;
        }
    }
    lastError_ = settings_.NoAudioOutputReason(drivers, builtIn);
    return MidiResult::NoDriver;
}

// Runs on loader_. The load itself holds no lock, so sends and Close() stay quick meanwhile.
void SynthPort::LoadSoundFont() {
    const bool loaded = IsInstrumentBank(soundFont_) &&
                        fluid_synth_sfload(fluid_->Synth, soundFont_.c_str(), 1) != FLUID_FAILED;
    {
        std::lock_guard lock(mutex_);
        if (loaded) {
            load_ = LoadState::Loaded;
            for (ShortMessage message : pending_) {
                Dispatch(message);
            }
        } else {
            load_ = LoadState::Failed;
            lastError_ = "The soundfont " + soundFont_ + " could not be loaded";
        }
        pending_.clear();
    }
    loadEnded_.notify_all();
}

void SynthPort::Close() {
    std::lock_guard lock(mutex_);
    if (!open_) {
        return;
    }
    open_ = false;
    pending_.clear();
    if (fluid_->Driver != nullptr) {
        delete_fluid_audio_driver(fluid_->Driver);
        fluid_->Driver = nullptr;
    }
    if (load_ == LoadState::Loaded) {
        // The reset alone only releases the voices (and keeps the reverb's tail); cutting them
        // afterwards leaves a fade of a few milliseconds.
        fluid_synth_system_reset(fluid_->Synth);
        fluid_synth_all_sounds_off(fluid_->Synth, -1);
    }
}

bool SynthPort::IsOpen() const {
    std::lock_guard lock(mutex_);
    return open_;
}

std::string SynthPort::LastError() const {
    std::lock_guard lock(mutex_);
    return lastError_;
}

void SynthPort::SendShortMessage(ShortMessage message) {
    std::lock_guard lock(mutex_);
    if (!open_) {
        return;
    }
    if (load_ == LoadState::Loading) {
        pending_.push_back(message);
    } else if (load_ == LoadState::Loaded) {
        Dispatch(message);
    }
}

void SynthPort::Dispatch(ShortMessage message) {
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
    case 0xA0:
        fluid_synth_key_pressure(synth, channel, data1, data2);
        break;
    case 0xB0:
        fluid_synth_cc(synth, channel, data1, data2);
        break;
    case 0xC0:
        fluid_synth_program_change(synth, channel, data1);
        break;
    case 0xD0:
        fluid_synth_channel_pressure(synth, channel, data1);
        break;
    case 0xE0:
        fluid_synth_pitch_bend(synth, channel, data1 | (data2 << 7));
        break;
    default: // system messages have no meaning for the synthesizer
        break;
    }
}

bool SynthPort::WaitUntilLoaded() {
    std::unique_lock lock(mutex_);
    loadEnded_.wait(lock, [this] { return load_ != LoadState::Loading; });
    return load_ == LoadState::Loaded;
}

std::vector<float> SynthPort::Render(int frames) {
    if (!settings_.RenderToMemory || fluid_->Synth == nullptr || frames <= 0) {
        return {};
    }
    std::vector<float> samples(2 * static_cast<std::size_t>(frames));
    fluid_synth_write_float(fluid_->Synth, frames, samples.data(), 0, 2, samples.data(), 1, 2);
    return samples;
}

int SynthPort::SampleRate() const {
    double rate = 44100.0;
    if (fluid_->Settings != nullptr) {
        fluid_settings_getnum(fluid_->Settings, "synth.sample-rate", &rate);
    }
    return static_cast<int>(rate);
}

std::string SynthPort::SoundFont() const {
    std::lock_guard lock(mutex_);
    return soundFont_;
}

} // namespace tolvane
