#pragma once

#include "midi/short_message.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// FluidSynth's handles, declared as its own header declares them.
typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_synth_t fluid_synth_t;

namespace tolvane {

// One FluidSynth synthesizer with a General MIDI soundfont, computed block by block: the built-in
// synthesizer's live output and the audio export's offline render are both made here.
//
// FluidSynth computes its output in blocks of BlockFrames() frames and applies what it is sent at
// the start of the next block it computes. RenderInBlocks keeps to those blocks and has its caller
// apply the messages due before each block starts, so that every message lands on the block
// boundary the caller's timing rule chose for it.
class SynthEngine {
public:
    // What a block's start may allow: every block to the end of the call.
    static constexpr std::int64_t AllBlocks = std::int64_t{1} << 40;

    struct Setup {
        int SampleRate = 0;     // 0: FluidSynth's own (44100)
        int CpuCores = 1;       // above 1: FluidSynth computes its voices on that many threads
        bool ThreadSafe = true; // false: only one thread ever calls the synthesizer
    };

    SynthEngine() = default;
    ~SynthEngine();
    SynthEngine(const SynthEngine&) = delete;
    SynthEngine& operator=(const SynthEngine&) = delete;

    // Makes the synthesizer for the first of `soundFonts` that is a regular file; false, with
    // Error() saying why in a sentence, when there is none or FluidSynth fails.
    bool Create(const std::vector<std::string>& soundFonts, const Setup& setup);
    // Loads the soundfont Create chose: the slow part, a second or more for a large one. False,
    // with Error(), when it is not an instrument bank that FluidSynth can load.
    bool LoadSoundFont();

    bool Created() const { return synth_ != nullptr; }
    const std::string& SoundFont() const { return soundFont_; }
    const std::string& Error() const { return error_; }
    int SampleRate() const;
    int BlockFrames() const { return blockFrames_; }
    // The voices still sounding (notes and their releases; the reverb's tail is not a voice).
    int ActiveVoices() const;
    fluid_settings_t* Settings() const { return settings_; }
    fluid_synth_t* Synth() const { return synth_; }

    // The master volume, 0..127 with 100 FluidSynth's own gain: the gain is that times
    // (volume / 100) squared. Kept for a synthesizer made later.
    void SetMasterVolume(int volume);

    // Plays a channel message at the start of the next block computed; system messages mean
    // nothing to the synthesizer.
    void Apply(ShortMessage message);

    // Renders the next `frames` frames of the output through piece(offset, count), which computes
    // `count` frames from frame `offset` of the call, in order. Before the first frame of a block,
    // startBlock(block), with the block's number in the stream, applies what is due at that block
    // and returns how many blocks, this one included, may follow before it looks again (at least
    // one). It looks at the first block boundary of each call in any case, and no piece goes
    // beyond the blocks it allowed; AllBlocks lets the rest of the call go at one go. Only the
    // rendering thread calls this.
    template <typename StartBlock, typename RenderPiece>
    void RenderInBlocks(int frames, StartBlock startBlock, RenderPiece piece) {
        if (blockOffset_ == 0) {
            lookAgain_ = block_;
        }
        int done = 0;
        while (done < frames) {
            if (blockOffset_ == 0 && block_ == lookAgain_) {
                lookAgain_ = block_ + std::clamp<std::int64_t>(startBlock(block_), 1, AllBlocks);
            }
            // More blocks than the call has frames for are as good as all of them.
            const std::int64_t blocks =
                std::min<std::int64_t>(lookAgain_ - block_, frames / blockFrames_ + 2);
            const std::int64_t allowed = blocks * blockFrames_ - blockOffset_;
            const int count = static_cast<int>(std::min<std::int64_t>(frames - done, allowed));
            piece(done, count);
            done += count;
            const std::int64_t reached = std::int64_t{blockOffset_} + count;
            block_ += reached / blockFrames_;
            blockOffset_ = static_cast<int>(reached % blockFrames_);
        }
    }

    // Computes `frames` frames into out[2 * offset ...] as interleaved stereo samples (left,
    // right, ...), full scale at 1: a piece for RenderInBlocks.
    void WriteStereo(float* out, int offset, int frames);

private:
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    std::string soundFont_;
    std::string error_;
    int blockFrames_ = 64;
    double ownGain_ = 0.2; // FluidSynth's gain as it made the synthesizer
    int masterVolume_ = 100;

    // The rendering thread's.
    std::int64_t block_ = 0;     // the block under way, or the next one between blocks
    int blockOffset_ = 0;        // the frames of block_ rendered so far
    std::int64_t lookAgain_ = 0; // the block at whose start startBlock looks again
};

} // namespace tolvane
