#pragma once

#include "midi/short_message.h"

#include <chrono>
#include <optional>

namespace tolvane {

// The metronome's clicks: one on every beat (every 4 steps, counted from the song's step 0) on the
// percussion channel, the Hi Wood Block on the first beat of each bar of 16 steps and the Low Wood
// Block on the others, each one step long. The clicks are no part of the song: nothing exports
// them.
inline constexpr int ClickChannel = 9;
inline constexpr int BarClickKey = 76;  // Hi Wood Block
inline constexpr int BeatClickKey = 77; // Low Wood Block
inline constexpr int ClickVelocity = 100;
inline constexpr int StepsPerBeat = 4;
inline constexpr int StepsPerBar = 16;

// The key that clicks at `step` (0 or more), or nothing between the beats.
std::optional<int> ClickKeyAt(int step);

// What play is asked to click: the metronome during play, and a bar of clicks before it starts.
struct ClickOptions {
    bool Metronome = false;
    bool CountIn = false;

    bool operator==(const ClickOptions&) const = default;
};

// Sends the clicks of play, each with the due time of the step it belongs to, so that a sink that
// places messages in time keeps them on the grid as it keeps the song's notes. Used from the play
// thread only.
class Metronome {
public:
    explicit Metronome(ShortMessageSink& sink) : sink_(sink) {}

    // The clicks of step `step` due at `due`: the click of the step before ends, and a new one
    // starts on a beat when `on`.
    void SendStep(int step, bool on, std::chrono::steady_clock::time_point due);

    // Ends the click that still sounds, if any.
    void SendEnd(std::chrono::steady_clock::time_point due);

private:
    ShortMessageSink& sink_;
    std::optional<int> sounding_; // the key of the click sounding
};

} // namespace tolvane
