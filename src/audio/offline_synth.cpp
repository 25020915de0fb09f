#include "audio/offline_synth.h"

namespace tolvane {

OfflineSynth::OfflineSynth(const std::vector<std::string>& soundFonts, int sampleRate, int cpuCores)
    : sampleRate_(sampleRate) {
    // Only this thread calls the synthesizer.
    const SynthEngine::Setup setup{sampleRate, cpuCores, false};
    if (!engine_.Create(soundFonts, setup) || !engine_.LoadSoundFont()) {
        error_ = engine_.Error();
    }
}

void OfflineSynth::SendShortMessage(ShortMessage message) {
    if (Ready()) {
        due_.push_back(message);
    }
}

// Nothing falls due within a call: the messages sent before it go at its first block, and the
// rest is computed at one go, which keeps FluidSynth's voice threads busy.
void OfflineSynth::Render(float* out, int frames) {
    if (!Ready() || frames <= 0) {
        return;
    }
    engine_.RenderInBlocks(
        frames,
        [this](std::int64_t) {
            for (const ShortMessage message : due_) {
                engine_.Apply(message);
            }
            due_.clear();
            return SynthEngine::AllBlocks;
        },
        [this, out](int offset, int count) { engine_.WriteStereo(out, offset, count); });
}

int OfflineSynth::ActiveVoices() const {
    return engine_.ActiveVoices();
}

} // namespace tolvane
