#include "midi/synth_port.h"

#include "midi/jack_server.h"

#include <fluidsynth.h>

#include <algorithm>
#include <utility>

namespace tolvane {

struct SynthPort::Fluid {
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

std::chrono::steady_clock::time_point SteadyNow() {
    return std::chrono::steady_clock::now();
}

constexpr std::chrono::milliseconds FileBatchWhileAsleep{250};

void SetEffects(fluid_synth_t* synth, bool on) {
    fluid_synth_reverb_on(synth, -1, on ? 1 : 0);
    fluid_synth_chorus_on(synth, -1, on ? 1 : 0);
}
} // namespace

template <typename RenderPiece> void SynthPort::RenderInBlocks(int frames, RenderPiece render) {
    engine_.RenderInBlocks(
        frames, [this](std::int64_t block) { return StartBlock(block); }, render);
}

SynthPort::SynthPort(SynthSettings settings)
    : settings_(std::move(settings)), fluid_(std::make_unique<Fluid>()) {}

SynthPort::~SynthPort() {
    Close();
    if (loader_.joinable()) {
        loader_.join();
    }
}

int SynthPort::Open() {
    std::lock_guard lock(mutex_);
    if (open_) {
        return MidiResult::Ok;
    }
    if (!engine_.Created()) {
        if (const int rc = CreateSynth(); rc != MidiResult::Ok) {
            return rc;
        }
    }
    restartStream_.store(true);
    Wake();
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
    // Under JACK the synthesizer must render at the server's rate: FluidSynth's JACK driver
    // cannot change it afterwards, and a synthesizer at 44.1 kHz on a 48 kHz server plays sharp and
    // fast. Asked only when the jack driver would be tried first.
    SynthEngine::Setup setup;
    const bool jackFirst = settings_.AudioDriver.empty() || settings_.AudioDriver == "jack";
    if (!settings_.RenderToMemory && settings_.AudioFile.empty() && jackFirst) {
        setup.SampleRate = JackSampleRate();
    }
    if (!engine_.Create(settings_.SoundFonts, setup)) {
        lastError_ = engine_.Error();
        return MidiResult::Error;
    }
    anchor_.emplace(engine_.SampleRate(), engine_.BlockFrames(), Latency);
    sleepBlocks_ = static_cast<std::int64_t>(
        std::chrono::duration<double>(settings_.SleepAfter).count() / anchor_->BlockSeconds());
    return MidiResult::Ok;
}

int SynthPort::OpenAudioDriver() {
    const std::vector<std::string> builtIn = CompiledAudioDrivers(engine_.Settings());
    const std::vector<std::string> drivers =
        settings_.AudioDriversToTry(builtIn, settings_.AudioDriver.empty() && JackServerRuns());
    if (!settings_.AudioFile.empty()) {
        fluid_settings_setstr(engine_.Settings(), "audio.file.name", settings_.AudioFile.c_str());
    }
    // Under JACK: one client named after the program with a stereo pair, connected to nothing.
    fluid_settings_setstr(engine_.Settings(), "audio.jack.id", JackClientName);
    fluid_settings_setint(engine_.Settings(), "audio.jack.multi", 0);
    fluid_settings_setint(engine_.Settings(), "audio.jack.autoconnect", 0);
    for (const std::string& driver : drivers) {
        if (driver == "file") {
            if (OpenFileOutput()) {
                return MidiResult::Ok;
            }
            continue;
        }
        fluid_settings_setstr(engine_.Settings(), "audio.driver", driver.c_str());
        fluid_->Driver = new_fluid_audio_driver2(engine_.Settings(), &RenderForDriver, this);
        timed_ = fluid_->Driver != nullptr;
        if (fluid_->Driver == nullptr) { // a driver without callbacks renders by itself
            fluid_->Driver = new_fluid_audio_driver(engine_.Settings(), engine_.Synth());
        }
        if (fluid_->Driver != nullptr) {
            WatchJack(driver);
            return MidiResult::Ok;
        }
    }
    lastError_ = settings_.NoAudioOutputReason(drivers, builtIn);
    return MidiResult::NoDriver;
}

// FluidSynth's JACK driver only logs the server's going: a watch of its own tells the user.
void SynthPort::WatchJack(const std::string& driver) {
    if (driver == "jack") {
        jackWatch_ = JackWatch::Open([lost = lost_] {
            if (lost) {
                lost(JackWatch::GoneMessage);
            }
        });
    }
}

void SynthPort::SetLostHandler(LostHandler lost) {
    std::lock_guard lock(mutex_);
    lost_ = std::move(lost);
}

// FluidSynth's own "file" driver renders by itself; this one writes the same file, one block per
// period, at the same real-time pace: a block whenever the file is behind the clock.
bool SynthPort::OpenFileOutput() {
    fluid_settings_setint(engine_.Settings(), "audio.period-size", engine_.BlockFrames());
    fluid_->File = new_fluid_file_renderer(engine_.Synth());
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
            // Asleep, a message wakes the writer early: nothing is lost by writing later.
            fileWake_.wait_until(lock, asleep_.load() ? due + FileBatchWhileAsleep : due);
            continue;
        }
        lock.unlock();
        RenderInBlocks(engine_.BlockFrames(),
                       [this](int, int) { fluid_file_renderer_process_block(fluid_->File); });
        ++written;
        lock.lock();
    }
}

void SynthPort::CloseAudioOutput() {
    jackWatch_.reset();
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
    const bool loaded = engine_.LoadSoundFont();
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
                engine_.Apply(message);
            }
        } else {
            load_ = LoadState::Failed;
            lastError_ = engine_.Error();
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
        fluid_synth_system_reset(engine_.Synth());
        fluid_synth_all_sounds_off(engine_.Synth(), -1);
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
    if (timed_ && !due && asleep_.load()) {
        due = Now() - Latency; // the block of this moment, though the output is written later
    }
    Wake();
    if (!timed_) {
        engine_.Apply(message);
    } else if (due) {
        if (!queue_.Push(message, *due)) {
            engine_.Apply(message);
        }
    } else if (queue_.Empty() || !queue_.PushNow(message)) {
        engine_.Apply(message);
    }
}

// A message applied here takes effect at the start of the block about to be rendered. Every block
// is looked at: the anchor follows the time each one is rendered.
int SynthPort::StartBlock(std::int64_t block) {
    if (restartStream_.exchange(false)) {
        anchor_->Reset();
    }
    anchor_->BlockStarts(block, Now());
    queue_.Take([this, block](auto due) { return anchor_->BlockFor(due) <= block; },
                [this](ShortMessage message) { engine_.Apply(message); });
    WakeOrSleep(block);
    return 1;
}

// The rendering thread, at the start of each block.
void SynthPort::WakeOrSleep(std::int64_t block) {
    if (woken_.exchange(false) || !queue_.Empty() || engine_.ActiveVoices() > 0) {
        lastSound_ = block;
        if (asleep_.exchange(false)) {
            SetEffects(engine_.Synth(), true);
        }
    } else if (!asleep_.load() && block - lastSound_ >= sleepBlocks_) {
        // The file output still computes its silence: without the effects that costs little.
        SetEffects(engine_.Synth(), false);
        asleep_.store(true);
    }
}

// Any thread: the rendering thread wakes the synthesizer at its next block; the file output's
// writer, which sleeps between batches meanwhile, is woken to get there.
void SynthPort::Wake() {
    woken_.store(true);
    if (asleep_.load()) {
        std::lock_guard lock(fileMutex_);
        fileWake_.notify_all();
    }
}

std::chrono::steady_clock::time_point SynthPort::Now() const {
    return settings_.Clock ? settings_.Clock() : SteadyNow();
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
        return fluid_synth_process(port.engine_.Synth(), len, nfx, fx, nout, out);
    }
    port.RenderInBlocks(len, [&](int offset, int count) {
        if (port.asleep_.load()) {
            for (int i = 0; i < nout; ++i) {
                std::fill_n(out[i] + offset, count, 0.0f);
            }
            for (int i = 0; i < nfx; ++i) {
                std::fill_n(fx[i] + offset, count, 0.0f);
            }
            return;
        }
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
        fluid_synth_process(port.engine_.Synth(), count, effectCount, effects, nout, dry);
    });
    return FLUID_OK;
}

// FluidSynth takes a new gain from any thread; the lock keeps it from a synthesizer being made.
void SynthPort::SetMasterVolume(int volume) {
    std::lock_guard lock(mutex_);
    engine_.SetMasterVolume(volume);
}

bool SynthPort::WaitUntilLoaded() {
    std::unique_lock lock(mutex_);
    loadEnded_.wait(lock, [this] { return load_ != LoadState::Loading; });
    return load_ == LoadState::Loaded;
}

std::vector<float> SynthPort::Render(int frames) {
    if (!settings_.RenderToMemory || !engine_.Created() || frames <= 0) {
        return {};
    }
    std::vector<float> samples(2 * static_cast<std::size_t>(frames));
    if (!soundFontIn_.load()) {
        return samples;
    }
    RenderInBlocks(frames, [&](int offset, int count) {
        if (!asleep_.load()) { // else the samples stay silent
            engine_.WriteStereo(samples.data(), offset, count);
        }
    });
    return samples;
}

int SynthPort::SampleRate() const {
    return engine_.SampleRate();
}

std::string SynthPort::SoundFont() const {
    std::lock_guard lock(mutex_);
    return engine_.SoundFont();
}

} // namespace tolvane
