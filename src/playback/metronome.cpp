/*
 * Turns play's steps into clicks: ClickKeyAt picks the bar or beat key, and Metronome sends each
 * click's note-off before the next note-on while it tracks the key still sounding.
 */
#include "playback/metronome.h"

namespace tolvane {

std::optional<int> ClickKeyAt(int step) {
    if (step < 0 || step % StepsPerBeat != 0) {
        return std::nullopt;
    }
    return step % StepsPerBar == 0 ? BarClickKey : BeatClickKey;
}

void Metronome::SendStep(int step, bool on, std::chrono::steady_clock::time_point due) {
    // Ending first, at the same due time, makes each click last exactly one step, and it happens
    // even when `on` is false.
    SendEnd(due);
    if (const std::optional<int> key = on ? ClickKeyAt(step) : std::nullopt) {
        sink_.SendTimedMessage(NoteOnMessage(ClickChannel, *key, ClickVelocity), due);
        sounding_ = key;
    }
}

void Metronome::SendEnd(std::chrono::steady_clock::time_point due) {
    if (sounding_) {
        sink_.SendTimedMessage(NoteOffMessage(ClickChannel, *sounding_), due);
        sounding_.reset();
    }
}

} // namespace tolvane
