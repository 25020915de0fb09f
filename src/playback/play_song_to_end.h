#pragma once

#include "midi/short_message.h"
#include "playback/play_clock.h"
#include "playback/transport.h"
#include "song/song.h"

#include <atomic>
#include <optional>

namespace tolvane {

// Plays `song` from step 0 to its end at its own tempo, with every track visible, with the same
// messages and timing as Play in the window, and returns when the last note-offs have been sent.
// Setting `stopRequested` (from a signal handler, say) acts as the Stop button: the step being
// waited for is still sent, then after one step every note is ended. Returns 0.
//
// With a `loop`, play starts at its first step instead and plays the range as often as it says
// (Passes of 1 or more), then ends as at the end of the song. `clicks` are the metronome's.
int PlaySongToEnd(const Song& song, ShortMessageSink& sink, std::atomic<bool>& stopRequested,
                  std::optional<LoopRange> loop = std::nullopt, ClickOptions clicks = {});

// The same with a clock of the caller's choice.
int PlaySongToEnd(const Song& song, ShortMessageSink& sink, std::atomic<bool>& stopRequested,
                  PlayClock& clock, std::optional<LoopRange> loop = std::nullopt,
                  ClickOptions clicks = {});

} // namespace tolvane
