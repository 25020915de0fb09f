#pragma once

#include "midi/short_message.h"

#include <memory>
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
// synthesizer's settings and soundfont at a sample rate of the caller's choice.
//
// FluidSynth computes its output in blocks of BlockFrames frames and applies the messages sent to
// it at the start of the next block it computes. Rendering whole blocks only therefore puts each
// message exactly on the block boundary where rendering stopped.
class OfflineSynth final : public BlockSynth {
public:
    static constexpr int BlockFrames = 64;

    // Loads the first of `soundFonts` that exists. `cpuCores` above 1 lets FluidSynth compute its
    // voices on that many threads.
    OfflineSynth(const std::vector<std::string>& soundFonts, int sampleRate, int cpuCores);
    ~OfflineSynth() override;
    OfflineSynth(const OfflineSynth&) = delete;
    OfflineSynth& operator=(const OfflineSynth&) = delete;

    // Whether the synthesizer is ready to play; otherwise Error() says why in a sentence.
    bool Ready() const { return error_.empty(); }
    const std::string& Error() const { return error_; }
    const std::string& SoundFont() const { return soundFont_; }
    int SampleRate() const { return sampleRate_; }

    // Plays a note-on, note-off, controller or program change at the next block.
    void SendShortMessage(ShortMessage message) override;

    void Render(float* out, int frames) override;
    int ActiveVoices() const override;

private:
    struct Fluid;
    std::unique_ptr<Fluid> fluid_;
    int sampleRate_;
    std::string soundFont_;
    std::string error_;
};

} // namespace tolvane
