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
    fluid_file_renderer_t* File = nullptr; // the "file" driver's output, written by fileWriter_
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

std::chrono::steady_clock::time_point SteadyNow() {
    return std::chrono::steady_clock::now();
}

std::string JoinNames(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}
} // namespace

template <typename RenderPiece> void SynthPort::RenderInBlocks(int frames, RenderPiece render) {
    int done = 0;
    while (done < frames) {
        if (blockOffset_ == 0) {
            StartBlock();
        }
        const int count = std::min(frames - done, blockFrames_ - blockOffset_);
        render(done, count);
        done += count;
        blockOffset_ = (blockOffset_ + count) % blockFrames_;
    }
}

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
    restartStream_.store(true);
    if (settings_.RenderToMemory) {
        timed_ = true;
    } else if (const int rc = OpenAudioDriver(); rc != MidiResult::Ok) {
        return rc;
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
    blockFrames_ = std::max(1, fluid_synth_get_internal_bufsize(fluid_->Synth));
    anchor_.emplace(SampleRate(), blockFrames_, Latency);
    return MidiResult::Ok;
}

int SynthPort::OpenAudioDriver() {
    const std::vector<std::string> builtIn = CompiledAudioDrivers(fluid_->Settings);
    const std::vector<std::string> drivers = settings_.AudioDriversToTry(builtIn);
    if (!settings_.AudioFile.empty()) {
        fluid_settings_setstr(fluid_->Settings, "audio.file.name", settings_.AudioFile.c_str());
    }
    for (const std::string& driver : drivers) {
        if (driver == "file") {
            if (OpenFileOutput()) {
                return MidiResult::Ok;
            }
            continue;
        }
        fluid_settings_setstr(fluid_->Settings, "audio.driver", driver.c_str());
        fluid_->Driver = new_fluid_audio_driver2(fluid_->Settings, &RenderForDriver, this);
        timed_ = fluid_->Driver != nullptr;
        if (fluid_->Driver == nullptr) { // a driver without callbacks renders by itself
            fluid_->Driver = new_fluid_audio_driver(fluid_->Settings, fluid_->Synth);
        }
        if (fluid_->Driver != nullptr) {
            return MidiResult::Ok;
        }
    }
    lastError_ = settings_.NoAudioOutputReason(drivers, builtIn);
    return MidiResult::NoDriver;
}

// FluidSynth's own "file" driver renders by itself; this one writes the same file, one block per
// period, at the same real-time pace: a block whenever the file is behind the clock.
bool SynthPort::OpenFileOutput() {
    fluid_settings_setint(fluid_->Settings, "audio.period-size", blockFrames_);
    fluid_->File = new_fluid_file_renderer(fluid_->Synth);
    if (fluid_->File == nullptr) {
        return false;
    }
    timed_ = true;
    stopFile_ = false;
    fileWriter_ = std::thread([this] { WriteFile(); });
    return true;
}

// The file begins when the soundfont is in.
void SynthPort::WriteFile() {
    std::unique_lock lock(fileMutex_);
    fileWake_.wait(lock, [this] { return stopFile_ || soundFontIn_.load(); });
    const auto start = std::chrono::steady_clock::now();
    const std::chrono::duration<double> period(anchor_->BlockSeconds());
    std::int64_t written = 0;
    while (!stopFile_) {
        const auto due = start + std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     period * static_cast<double>(written));
        if (std::chrono::steady_clock::now() < due) {
            fileWake_.wait_until(lock, due);
            continue;
        }
        lock.unlock();
        RenderInBlocks(blockFrames_,
                       [this](int, int) { fluid_file_renderer_process_block(fluid_->File); });
        ++written;
        lock.lock();
    }
}

void SynthPort::CloseAudioOutput() {
    if (fluid_->Driver != nullptr) {
        delete_fluid_audio_driver(fluid_->Driver);
        fluid_->Driver = nullptr;
    }
    if (fileWriter_.joinable()) {
        {
            std::lock_guard lock(fileMutex_);
            stopFile_ = true;
        }
        fileWake_.notify_all();
        fileWriter_.join();
    }
    if (fluid_->File != nullptr) {
        delete_fluid_file_renderer(fluid_->File);
        fluid_->File = nullptr;
    }
    // Nothing renders any more: what was still to come is dropped with the sound.
    queue_.Clear();
    timed_ = false;
}

// Runs on loader_. The load itself holds no lock, so sends and Close() stay quick meanwhile.
void SynthPort::LoadSoundFont() {
    const bool loaded = IsInstrumentBank(soundFont_) &&
                        fluid_synth_sfload(fluid_->Synth, soundFont_.c_str(), 1) != FLUID_FAILED;
    if (loaded) {
        {
            std::lock_guard lock(fileMutex_);
            soundFontIn_.store(true);
        }
        fileWake_.notify_all();
    }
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
    CloseAudioOutput();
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
        SendLoaded(message, std::nullopt);
    }
}

void SynthPort::SendTimedMessage(ShortMessage message, std::chrono::steady_clock::time_point due) {
    std::lock_guard lock(mutex_);
    if (!open_) {
        return;
    }
    if (load_ == LoadState::Loading) {
        pending_.push_back(message); // late in any case: played as soon as the soundfont is in
    } else if (load_ == LoadState::Loaded) {
        SendLoaded(message, due);
    }
}

// Under mutex_, so there is one pusher at a time. A full queue (nothing renders) lets the message
// through at once rather than lose it.
void SynthPort::SendLoaded(ShortMessage message,
                           std::optional<std::chrono::steady_clock::time_point> due) {
    if (!timed_) {
        Dispatch(message);
    } else if (due) {
        if (!queue_.Push(message, *due)) {
            Dispatch(message);
        }
    } else if (queue_.Empty() || !queue_.PushNow(message)) {
        Dispatch(message);
    }
}

// A message applied here takes effect at the start of the block about to be rendered.
void SynthPort::StartBlock() {
    if (restartStream_.exchange(false)) {
        anchor_->Reset();
    }
    anchor_->BlockStarts(block_, settings_.Clock ? settings_.Clock() : SteadyNow());
    queue_.Take([this](auto due) { return anchor_->BlockFor(due) <= block_; },
                [this](ShortMessage message) { Dispatch(message); });
    ++block_;
}

// The audio driver's thread. The drivers other than JACK give no effects buffers: reverb and
// chorus are mixed into the dry output.
int SynthPort::RenderForDriver(void* data, int len, int nfx, float* fx[], int nout, float* out[]) {
    auto& port = *static_cast<SynthPort*>(data);
    if (!port.soundFontIn_.load()) {
        return FLUID_OK; // the driver gives the buffers cleared
    }
    constexpr int MaxBuffers = 32;
    if (nout < 0 || nfx < 0 || nout > MaxBuffers || nfx > MaxBuffers || (nfx == 0 && nout < 2)) {
        return fluid_synth_process(port.fluid_->Synth, len, nfx, fx, nout, out);
    }
    port.RenderInBlocks(len, [&](int offset, int count) {
        float* dry[MaxBuffers];
        float* effects[MaxBuffers];
        for (int i = 0; i < nout; ++i) {
            dry[i] = out[i] + offset;
        }
        for (int i = 0; i < nfx; ++i) {
            effects[i] = fx[i] + offset;
        }
        int effectCount = nfx;
        if (nfx == 0) {
            effects[0] = effects[2] = dry[0];
            effects[1] = effects[3] = dry[1];
            effectCount = 4;
        }
        fluid_synth_process(port.fluid_->Synth, count, effectCount, effects, nout, dry);
    });
    return FLUID_OK;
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
    if (!soundFontIn_.load()) {
        return samples;
    }
    RenderInBlocks(frames, [&](int offset, int count) {
        fluid_synth_write_float(fluid_->Synth, count, samples.data(), 2 * offset, 2, samples.data(),
                                2 * offset + 1, 2);
    });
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
