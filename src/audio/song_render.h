#pragma once

#include "audio/offline_synth.h"
#include "song/song.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace tolvane {

// A whole play of a song from step 0, rendered as fast as the synthesizer computes: the messages
// are those of live play (the same step sequencer and channel sends), each step's on the block
// boundary nearest its due time, step s x 15000 / Tempo milliseconds exactly (the step length of
// live play), an odd step later by its swing as in live play. One step after the last step come
// the final note-offs, then the release and reverb until the output stays below -90 dBFS, or for
// 5 seconds at most.
class SongRender {
public:
    // Output below this level counts as silence: -90 dBFS.
    static constexpr float SilenceLevel = 3.1622776e-5F;
    static constexpr int MaxTailSeconds = 5;

    // The frames of the render, in order, as interleaved stereo; false stops the render (the
    // frames could not be kept).
    using FrameSink = std::function<bool(const float* samples, int frames)>;
    // The part of the render done, 0 to 1.
    using Progress = std::function<void(double done)>;

    struct Result {
        std::int64_t Frames = 0; // the length of the audio
        float Peak = 0;          // the largest sample, in magnitude
        bool Stopped = false;    // the stop flag or the sink ended the render early
    };

    // The song and the hidden set must stay alive and unchanged while the render runs.
    SongRender(const Song& song, const TrackSet& hidden, BlockSynth& synth, int sampleRate);

    // The frame at which step `step` sounds at `tempo` beats per minute and `swing` percent: the
    // block boundary nearest its due time, LengthOfSteps(step, tempo) after the start and, for an
    // odd step, its SwingDelay later.
    static std::int64_t StepFrame(int step, int tempo, int sampleRate, int swing = DefaultSwing);

    // Where the final note-offs sound: one step after the song's last step.
    std::int64_t EndOfPlayFrame() const;

    // Renders the play and its tail into `sink`: every frame from the first up to the end of the
    // last block of the tail at or above SilenceLevel (at least EndOfPlayFrame()). `stop` (may be
    // null) is looked at between blocks of work; `progress` (may be empty) hears how far it got.
    Result Run(const FrameSink& sink, const std::atomic<bool>* stop, const Progress& progress);

private:
    bool RenderTo(std::int64_t frame);
    bool Deliver(const float* samples, int frames);
    bool Stopping() const;
    void ReportProgress();
    bool RenderTail();

    const Song& song_;
    const TrackSet& hidden_;
    BlockSynth& synth_;
    const int sampleRate_;
    const int tempo_;
    const int songEnd_;

    // Per Run.
    const FrameSink* sink_ = nullptr;
    const std::atomic<bool>* stop_ = nullptr;
    const Progress* progress_ = nullptr;
    std::vector<float> buffer_;
    std::int64_t rendered_ = 0;
    Result result_;
};

} // namespace tolvane
