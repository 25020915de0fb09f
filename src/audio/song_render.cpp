#include "audio/song_render.h"

#include "midi/channel_sender.h"
#include "playback/step_sequencer.h"
#include "playback/tempo.h"

#include <algorithm>
#include <cmath>

namespace tolvane {
namespace {

constexpr int Block = OfflineSynth::BlockFrames;
// The frames computed at a time: big enough to keep the synthesizer's threads busy, small enough
// to look at the stop flag often.
constexpr int ChunkFrames = 64 * Block;

float PeakOf(const float* samples, int frames) {
    float peak = 0;
    for (int i = 0; i < 2 * frames; ++i) {
        peak = std::max(peak, std::abs(samples[i]));
    }
    return peak;
}

} // namespace

SongRender::SongRender(const Song& song, const TrackSet& hidden, BlockSynth& synth, int sampleRate)
    : song_(song), hidden_(hidden), synth_(synth), sampleRate_(sampleRate), tempo_(song.Tempo),
      songEnd_(FindSongEnd(song, SilencedTracks(song.Mix, hidden))) {}

std::int64_t SongRender::StepFrame(int step, int tempo, int sampleRate, int swing) {
    // The due sample is the due time in nanoseconds x sampleRate / 10^9 (within 0.5 ns of the
    // exact time, a ten-thousandth of a sample); the nearest block boundary is that divided by the
    // block size and rounded, halves up, in whole numbers.
    const std::int64_t due =
        LengthOfSteps(step, tempo).count() + SwingDelay(step, swing, StepLength(tempo).count());
    const std::int64_t scaledDue = due * sampleRate;
    const std::int64_t perBlock = std::int64_t{1000 * 1000 * 1000} * Block;
    return (2 * scaledDue + perBlock) / (2 * perBlock) * Block;
}

std::int64_t SongRender::EndOfPlayFrame() const {
    return StepFrame(songEnd_ + 1, tempo_, sampleRate_, song_.Swing);
}

bool SongRender::Stopping() const {
    return result_.Stopped || (stop_ != nullptr && stop_->load(std::memory_order_relaxed));
}

void SongRender::ReportProgress() {
    if (*progress_) {
        // The tail's length is not known before it has been rendered; a second is usual.
        const double expected = static_cast<double>(EndOfPlayFrame() + sampleRate_);
        (*progress_)(std::min(1.0, static_cast<double>(rendered_) / expected));
    }
}

bool SongRender::Deliver(const float* samples, int frames) {
    if (frames == 0) {
        return true;
    }
    result_.Peak = std::max(result_.Peak, PeakOf(samples, frames));
    result_.Frames += frames;
    if (!(*sink_)(samples, frames)) {
        result_.Stopped = true;
    }
    return !result_.Stopped;
}

// Renders up to `frame`, a block boundary, and hands everything to the sink.
bool SongRender::RenderTo(std::int64_t frame) {
    while (rendered_ < frame) {
        if (Stopping()) {
            result_.Stopped = true;
            return false;
        }
        const int frames = static_cast<int>(std::min<std::int64_t>(ChunkFrames, frame - rendered_));
        synth_.Render(buffer_.data(), frames);
        rendered_ += frames;
        if (!Deliver(buffer_.data(), frames)) {
            return false;
        }
        ReportProgress();
    }
    return true;
}

// The release and reverb after the final note-offs. The frames are held back until a block at or
// above the silence level follows them, so the audio ends with the last audible block.
bool SongRender::RenderTail() {
    const std::int64_t limit =
        rendered_ + std::int64_t{MaxTailSeconds} * sampleRate_ / Block * Block;
    // Voices all ended and this long below the silence level: only a fading reverb is left.
    const std::int64_t settled = sampleRate_ / 5;
    std::vector<float> held;
    std::int64_t lastAudible = rendered_;
    while (rendered_ < limit) {
        if (Stopping()) {
            result_.Stopped = true;
            return false;
        }
        const int frames = static_cast<int>(std::min<std::int64_t>(ChunkFrames, limit - rendered_));
        synth_.Render(buffer_.data(), frames);
        const std::int64_t start = rendered_;
        rendered_ += frames;
        int audibleFrames = 0; // the frames of this chunk up to the end of its last audible block
        for (int at = 0; at < frames; at += Block) {
            if (PeakOf(buffer_.data() + 2 * at, Block) >= SilenceLevel) {
                audibleFrames = at + Block;
            }
        }
        if (audibleFrames > 0) {
            lastAudible = start + audibleFrames;
            if (!Deliver(held.data(), static_cast<int>(held.size() / 2)) ||
                !Deliver(buffer_.data(), audibleFrames)) {
                return false;
            }
            held.assign(buffer_.begin() + 2 * audibleFrames, buffer_.begin() + 2 * frames);
        } else {
            held.insert(held.end(), buffer_.begin(), buffer_.begin() + 2 * frames);
        }
        ReportProgress();
        if (synth_.ActiveVoices() == 0 && rendered_ - lastAudible >= settled) {
            break;
        }
    }
    return true;
}

SongRender::Result SongRender::Run(const FrameSink& sink, const std::atomic<bool>* stop,
                                   const Progress& progress) {
    sink_ = &sink;
    stop_ = stop;
    progress_ = &progress;
    buffer_.assign(2 * static_cast<std::size_t>(ChunkFrames), 0.0F);
    rendered_ = 0;
    result_ = {};

    // Play has a sender of its own, as live play has; no track starts on a percussion sound.
    ChannelSender sender(synth_);
    StepSequencer sequencer(song_, hidden_, sender);
    sequencer.Start(0);
    for (;;) {
        if (!RenderTo(StepFrame(sequencer.PlayStep(), tempo_, sampleRate_, song_.Swing))) {
            return result_;
        }
        sequencer.SendStep();
        if (sequencer.Advance()) {
            break;
        }
    }
    if (!RenderTo(EndOfPlayFrame())) {
        return result_;
    }
    sequencer.SendEndOfPlay();
    RenderTail();
    return result_;
}

} // namespace tolvane
