#pragma once

#include "midi/short_message.h"
#include "playback/play_clock.h"
#include "song/song.h"

#include <atomic>

namespace tolvane {

// Plays `song` from step 0 to its end at its own tempo, with every track visible, with the same
// messages and timing as Play in the window, and returns when the last note-offs have been sent.
// Setting `stopRequested` (from a signal handler, say) acts as the Stop button: the step being
// waited for is still sent, then after one step every note is ended. Returns 0.
int PlaySongToEnd(const Song& song, ShortMessageSink& sink, std::atomic<bool>& stopRequested);

// The same with a clock of the caller's choice.
int PlaySongToEnd(const Song& song, ShortMessageSink& sink, std::atomic<bool>& stopRequested,
                  PlayClock& clock);

} // namespace tolvane
