#pragma once

#include "midi/short_message.h"
#include "midi/synth_engine.h"

#include <string>
#include <vector>

namespace tolvane {

// What a render plays through: the offline synthesizer, or a recorder in tests. Messages sent
// between two Render calls sound from the first frame of the second.
class BlockSynth : public ShortMessageSink {
public:
    // Computes the next `frames` frames into `out` as interleaved stereo samples (left, right,
    // ...), full scale at 1. `frames` is a multiple of OfflineSynth::BlockFrames.
    virtual void Render(float* out, int frames) = 0;
    // The voices still sounding (notes and their releases; the reverb's tail is not a voice).
    virtual int ActiveVoices() const = 0;
};

// FluidSynth without an audio driver, for rendering as fast as the machine allows: the built-in
// synthesizer's soundfont at a sample rate of the caller's choice.
//
// The messages sent are applied, in order, at the start of the next block of BlockFrames frames
// that Render computes, through the same block loop as the live synthesizer's. Rendering whole
// blocks only therefore puts each message exactly on the block boundary where rendering stopped.
class OfflineSynth final : public BlockSynth {
public:
    static constexpr int BlockFrames = 64;

    // Loads the first of `soundFonts` that exists. `cpuCores` above 1 lets FluidSynth compute its
    // voices on that many threads.
    OfflineSynth(const std::vector<std::string>& soundFonts, int sampleRate, int cpuCores);
    OfflineSynth(const OfflineSynth&) = delete;
    OfflineSynth& operator=(const OfflineSynth&) = delete;

    // Whether the synthesizer is ready to play; otherwise Error() says why in a sentence.
    bool Ready() const { return error_.empty(); }
    const std::string& Error() const { return error_; }
    const std::string& SoundFont() const { return engine_.SoundFont(); }
    int SampleRate() const { return sampleRate_; }

    // Plays a note-on, note-off, controller or program change at the next block.
    void SendShortMessage(ShortMessage message) override;

    void Render(float* out, int frames) override;
    int ActiveVoices() const override;

private:
    SynthEngine engine_;
    int sampleRate_;
    std::string error_;
    std::vector<ShortMessage> due_; // sent since the last block began
};

} // namespace tolvane
