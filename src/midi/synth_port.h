#pragma once

#include "midi/midi_port.h"
#include "midi/synth_settings.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tolvane {

// The built-in General MIDI synthesizer, device id -1 ("MIDI Mapper"): FluidSynth playing through
// the system's audio output.
//
// The soundfont takes a while to load, so the first successful Open() returns at once and loads it
// on a thread of its own. Messages sent meanwhile are kept and played, in order, as soon as it is
// loaded. The soundfont stays loaded across Close() and Open(); Close() silences the synthesizer
// and resets its channels, as closing a device does.
//
// Open() results: MidiResult::Error when no soundfont file exists or the synthesizer cannot be
// made, MidiResult::NoDriver when no audio output can be opened.
//
// Thread-safe: any thread may send while another opens or closes.
class SynthPort final : public MidiPort {
public:
    static constexpr const char* Caption = "MIDI Mapper";

    explicit SynthPort(SynthSettings settings);
    ~SynthPort() override;
    SynthPort(const SynthPort&) = delete;
    SynthPort& operator=(const SynthPort&) = delete;

    std::string Name() const override { return Caption; }
    int Open() override;
    void Close() override;
    bool IsOpen() const override;
    std::string LastError() const override;
    void SendShortMessage(ShortMessage message) override;

    // Waits for the soundfont load that the first successful Open() started; true when the
    // soundfont is loaded, false when loading failed or never started.
    bool WaitUntilLoaded();
    bool WaitUntilReady() override { return WaitUntilLoaded(); }

    // Only with SynthSettings::RenderToMemory: the next frames of the output as interleaved
    // stereo samples (left, right, ...) in -1..1 at SampleRate(). Empty in any other mode or
    // before the first Open().
    std::vector<float> Render(int frames);
    int SampleRate() const;

    // The soundfont in use; empty before the first Open() found one.
    std::string SoundFont() const;

private:
    enum class LoadState { NotStarted, Loading, Loaded, Failed };
    struct Fluid;

    int CreateSynth();
    int OpenAudioDriver();
    void LoadSoundFont();
    void Dispatch(ShortMessage message);

    const SynthSettings settings_;
    std::unique_ptr<Fluid> fluid_;
    std::string soundFont_;

    mutable std::mutex mutex_;
    std::condition_variable loadEnded_;
    LoadState load_ = LoadState::NotStarted;
    std::vector<ShortMessage> pending_; // sent while the soundfont loads
    bool open_ = false;
    std::string lastError_;
    std::thread loader_;
};

} // namespace tolvane
