#pragma once

#include "playback/transport.h"

#include <optional>
#include <span>
#include <string>

namespace tolvane {

// What the headless play command was asked for: `--play SONG [--device N] [--loop FROM TO
// --times N] [--metronome] [--swing S]`, the options in any order after the song.
struct PlayArguments {
    std::string SongPath;
    int Device = 0; // numbered as the MIDI Device menu numbers them: 0 the built-in synthesizer
    std::optional<LoopRange> Loop;
    bool Metronome = false;
    std::optional<int> Swing; // MinSwing..MaxSwing, in place of the song's

    bool operator==(const PlayArguments&) const = default;
};

struct ParsedPlayArguments {
    std::optional<PlayArguments> Arguments;
    // Why the words were refused, one line without the program's name; empty when they were not.
    std::string Error;
    // The words do not have the command's form at all (no song, an unknown option): the caller
    // shows the usage.
    bool ShowUsage = false;
};

// Reads the words after `--play`.
ParsedPlayArguments ParsePlayArguments(std::span<const std::string> words);

} // namespace tolvane
