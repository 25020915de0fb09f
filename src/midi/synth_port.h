#pragma once

#include "midi/block_timing.h"
#include "midi/midi_port.h"
#include "midi/synth_engine.h"
#include "midi/synth_settings.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tolvane {

class JackWatch;

// The built-in General MIDI synthesizer, device id -1 ("MIDI Mapper"): FluidSynth playing through
// the system's audio output.
//
// The soundfont takes a while to load, so the first successful Open() returns at once and loads it
// on a thread of its own. Messages sent meanwhile are kept and played, in order, as soon as it is
// loaded; the output is silent until then. The soundfont stays loaded across Close() and Open();
// Close() silences the synthesizer and resets its channels, as closing a device does.
//
// FluidSynth applies what it is sent at the start of its next block of 64 samples. A message sent
// untimed (a live press, an audition) goes to the synthesizer at once, as it comes. A timed
// message (play) is applied in the output stream at the block boundary nearest to its due time
// plus Latency, whenever the play thread got to it, so play's notes keep to the grid to within
// half a block in what is heard. To that end the synthesizer renders its output itself, block by
// block, applying the messages that have fallen due before each block: from the audio driver's
// callback, from a thread that writes the "file" driver's file in real time, or in Render. (An
// audio driver that cannot take a callback plays timed messages as they come.) An untimed message
// sent while timed ones wait takes them along, so nothing overtakes what was sent before it.
//
// After SleepAfter of output with no voice sounding and nothing waiting, the synthesizer sleeps:
// the output goes on with silence it does not compute (the file output writes its silence in
// batches a quarter of a second apart), until the next message wakes it. Asleep, the stream keeps
// its blocks, so a timed message lands where it would have, and an untimed one is placed at the
// block of the moment it was sent: waking costs nothing in time.
//
// Open() results: MidiResult::Error when no soundfont file exists or the synthesizer cannot be
// made, MidiResult::NoDriver when no audio output can be opened.
//
// Thread-safe: any thread may send while another opens or closes.
class SynthPort final : public MidiPort {
public:
    static constexpr const char* Caption = "MIDI Mapper";

    // How long after its due time a timed message sounds (in the output stream; the audio
    // device's own buffer comes on top, as for every message). It covers a late wake-up of the
    // play thread and the block and a half between a due time and the block it is applied in.
    static constexpr std::chrono::milliseconds Latency{8};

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
    void SendTimedMessage(ShortMessage message, std::chrono::steady_clock::time_point due) override;
    void SetMasterVolume(int volume) override;
    // Told when the JACK server of the "jack" audio driver goes.
    void SetLostHandler(LostHandler lost) override;

    // Waits for the soundfont load that the first successful Open() started; true when the
    // soundfont is loaded, false when loading failed or never started.
    bool WaitUntilLoaded();
    bool WaitUntilReady() override { return WaitUntilLoaded(); }

    // Only with SynthSettings::RenderToMemory: the next frames of the output as interleaved
    // stereo samples (left, right, ...) in -1..1 at SampleRate(), as an audio driver would ask for
    // them at this time (the settings' clock). Empty in any other mode or before the first Open().
    // Not while another thread opens or closes the port.
    std::vector<float> Render(int frames);
    int SampleRate() const;

    // The soundfont in use; empty before the first Open() found one.
    std::string SoundFont() const;

    // Whether the synthesizer sleeps (see above).
    bool Asleep() const { return asleep_.load(); }

private:
    enum class LoadState { NotStarted, Loading, Loaded, Failed };
    struct Fluid;

    int CreateSynth();
    int OpenAudioDriver();
    bool OpenFileOutput();
    void WatchJack(const std::string& driver);
    void CloseAudioOutput();
    void LoadSoundFont();
    void SendLoaded(ShortMessage message, std::optional<std::chrono::steady_clock::time_point> due);

    // The rendering side: renders `frames` frames through render(offset, count) in pieces that
    // keep to the synthesizer's blocks, applying the messages due before each block.
    template <typename RenderPiece> void RenderInBlocks(int frames, RenderPiece render);
    int StartBlock(std::int64_t block);
    void WakeOrSleep(std::int64_t block);
    void Wake();
    std::chrono::steady_clock::time_point Now() const;
    static int RenderForDriver(void* data, int len, int nfx, float* fx[], int nout, float* out[]);
    void WriteFile();

    const SynthSettings settings_;
    SynthEngine engine_;
    std::unique_ptr<Fluid> fluid_; // the audio output

    // FluidSynth's output holds memory nobody wrote until a soundfont is loaded (noise at full
    // scale, where that memory held other data): the output is silence until then.
    std::atomic<bool> soundFontIn_{false};

    // Timed messages, and what only the rendering thread touches.
    DueQueue queue_;
    std::atomic<bool> restartStream_{true}; // the output (re)opened: the anchor starts afresh
    std::optional<StreamAnchor> anchor_;

    // Sleep. woken_: a message came since the rendering thread last looked. lastSound_: the last
    // block that began with a voice sounding or a message waiting (the rendering thread's).
    std::atomic<bool> asleep_{false};
    std::atomic<bool> woken_{true};
    std::int64_t lastSound_ = 0;
    std::int64_t sleepBlocks_ = 0;

    // The file output's thread.
    std::thread fileWriter_;
    std::mutex fileMutex_;
    std::condition_variable fileWake_;
    bool stopFile_ = false;

    mutable std::mutex mutex_;
    std::condition_variable loadEnded_;
    LoadState load_ = LoadState::NotStarted;
    std::vector<ShortMessage> pending_; // sent while the soundfont loads
    bool open_ = false;
    bool timed_ = false; // the open output renders block by block, applying timed messages
    std::string lastError_;
    std::thread loader_;
    LostHandler lost_;
    std::unique_ptr<JackWatch> jackWatch_;
};

} // namespace tolvane
