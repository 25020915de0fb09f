#pragma once

#include "files/atomic_file.h"
#include "song/song.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tolvane {

// Standard MIDI File export: format 1, nine chunks (the tempo and time signature, then one chunk
// per track), 48 ticks per quarter note, 12 ticks per step.
inline constexpr int TicksPerQuarter = 48;
inline constexpr int TicksPerStep = 12;

// The whole file image of `song`. The tracks in `hidden`, and those the mix leaves out (muted, or
// not soloed while another is), get a chunk holding only their End of Track; the others run
// through the same per-track state machine as live play, with the notes' velocities, up to the
// closing step FindSongEnd + 1, where every note still sounding ends. A track's volume and pan
// that are not at their defaults are controllers 7 and 10 at tick 0 of its chunk. The events of an
// odd step come SwingDelay ticks after the step's place, the closing step's too when it is odd.
std::vector<std::uint8_t> BuildMidiFile(const Song& song, const TrackSet& hidden);

// Builds the image and writes it to `path`; an existing file is replaced only by a complete one.
WriteResult ExportMidi(const std::string& path, const Song& song, const TrackSet& hidden);

// Appends `value` as a variable-length quantity: 7 bits a byte, most significant group first, the
// top bit set on every byte but the last.
void AppendVariableLength(std::vector<std::uint8_t>& out, std::uint32_t value);

} // namespace tolvane
