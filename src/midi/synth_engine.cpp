/*
 * Wraps one FluidSynth synthesizer. Create picks the first soundfont path that is a regular file
 * and builds the settings and the synthesizer; LoadSoundFont then loads that file. The other
 * methods hand the master volume, channel messages and stereo rendering on to FluidSynth. Apply
 * and ActiveVoices do nothing without a synthesizer, and SampleRate falls back to 44100 without
 * settings.
 */
#include "midi/synth_engine.h"

#include "midi/library_messages.h"
#include "song/track_mix.h"

#include <fluidsynth.h>

#include <filesystem>
#include <fstream>
#include <string_view>

namespace tolvane {

namespace {

// A RIFF file of SoundFont 2 banks ("sfbk") or downloadable sounds ("DLS "). Other files are turned
// away before FluidSynth sees them: its fallback loader prints to the terminal when it fails.
bool IsInstrumentBank(const std::string& path) {
    // Reads the first 12 bytes: "RIFF", a four-byte size, then the form type at offset 8. A
    // shorter file fails the read and is refused.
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
        // A separator goes before every name but the first: {a, b} gives "a, b".
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}

} // namespace

SynthEngine::~SynthEngine() {
    // The synthesizer is deleted before the settings it was made with.
    if (synth_ != nullptr) {
        delete_fluid_synth(synth_);
    }
    if (settings_ != nullptr) {
        delete_fluid_settings(settings_);
    }
}

bool SynthEngine::Create(const std::vector<std::string>& soundFonts, const Setup& setup) {
    soundFont_.clear();
    error_.clear();
    for (const std::string& path : soundFonts) {
        // A missing or unreadable path only fails the check; the error code keeps is_regular_file
        // from throwing.
        std::error_code ignored;
        if (std::filesystem::is_regular_file(path, ignored)) {
            soundFont_ = path;
            break;
        }
    }
    if (soundFont_.empty()) {
        error_ = "No General MIDI soundfont found (" + JoinNames(soundFonts) +
                 "); set TOLVANE_SOUNDFONT to one";
        return false;
    }
    SilenceLibraryMessages();
    settings_ = new_fluid_settings();
    if (settings_ != nullptr) {
        // A rate of 0 or less leaves FluidSynth's own rate in the settings.
        if (setup.SampleRate > 0) {
            fluid_settings_setnum(settings_, "synth.sample-rate", setup.SampleRate);
        }
        fluid_settings_setint(settings_, "synth.cpu-cores", setup.CpuCores);
        fluid_settings_setint(settings_, "synth.threadsafe-api", setup.ThreadSafe ? 1 : 0);
        synth_ = new_fluid_synth(settings_);
    }
    if (synth_ == nullptr) {
        // Settings left without a synthesizer are freed and reset to null, so the destructor does
        // not free them again.
        if (settings_ != nullptr) {
            delete_fluid_settings(settings_);
            settings_ = nullptr;
        }
        error_ = "The synthesizer could not be created";
        return false;
    }
    // At least 1, so RenderInBlocks never divides by zero.
    blockFrames_ = std::max(1, fluid_synth_get_internal_bufsize(synth_));
    // Read once, before SetMasterVolume changes the gain, so every later volume scales
    // FluidSynth's original gain rather than the last one set.
    ownGain_ = fluid_synth_get_gain(synth_);
    // Applies a volume that was set before the synthesizer existed.
    SetMasterVolume(masterVolume_);
    return true;
}

bool SynthEngine::LoadSoundFont() {
    if (!IsInstrumentBank(soundFont_) ||
        fluid_synth_sfload(synth_, soundFont_.c_str(), 1) == FLUID_FAILED) {
        error_ = "The soundfont " + soundFont_ + " could not be loaded";
        return false;
    }
    return true;
}

int SynthEngine::SampleRate() const {
    double rate = 44100.0;
    if (settings_ != nullptr) {
        fluid_settings_getnum(settings_, "synth.sample-rate", &rate);
    }
    return static_cast<int>(rate);
}

int SynthEngine::ActiveVoices() const {
    return synth_ != nullptr ? fluid_synth_get_active_voice_count(synth_) : 0;
}

void SynthEngine::SetMasterVolume(int volume) {
    masterVolume_ = std::clamp(volume, 0, MaxControllerValue);
    if (synth_ != nullptr) {
        // Squared: volume 50 gives scale 0.5 and a quarter of the gain, about -12 dB, which is 40
        // log10(0.5). Volume 127 gives about 1.61 times the gain.
        const double scale = masterVolume_ / static_cast<double>(DefaultVolume);
        fluid_synth_set_gain(synth_, static_cast<float>(ownGain_ * scale * scale));
    }
}

void SynthEngine::Apply(ShortMessage message) {
    if (synth_ == nullptr) {
        return;
    }
    // Data bytes are read back as full bytes, so they are masked to 7 bits here.
    const int channel = StatusOf(message) & 0x0F;
    const int data1 = Data1Of(message) & 0x7F;
    const int data2 = Data2Of(message) & 0x7F;
    switch (StatusOf(message) & 0xF0) {
    case 0x80:
        fluid_synth_noteoff(synth_, channel, data1);
        break;
    case 0x90:
        // A note-on of velocity 0 counts as a note-off.
        if (data2 == 0) {
            fluid_synth_noteoff(synth_, channel, data1);
        } else {
            fluid_synth_noteon(synth_, channel, data1, data2);
        }
        break;
    case 0xA0:
        fluid_synth_key_pressure(synth_, channel, data1, data2);
        break;
    case 0xB0:
        fluid_synth_cc(synth_, channel, data1, data2);
        break;
    case 0xC0:
        fluid_synth_program_change(synth_, channel, data1);
        break;
    case 0xD0:
        fluid_synth_channel_pressure(synth_, channel, data1);
        break;
    case 0xE0:
        // Pitch bend is 14 bits with the low 7 in the first data byte: data1 0 and data2 64 give
        // 8192, the centre.
        fluid_synth_pitch_bend(synth_, channel, data1 | (data2 << 7));
        break;
    default:
        break;
    }
}

void SynthEngine::WriteStereo(float* out, int offset, int frames) {
    // Left samples go to even indices from 2 * offset and right samples to odd ones, each with
    // stride 2, so both channels interleave in one buffer.
    fluid_synth_write_float(synth_, frames, out, 2 * offset, 2, out, 2 * offset + 1, 2);
}

} // namespace tolvane
