#pragma once

#include "song/song.h"

#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

// The extension lines of a project, after its 18 lines: what the first versions of the format do
// not know. Each is ASCII text ending in CR LF, a lower-case name, '=' and comma-separated
// integers, and is written only when its values differ from their defaults, so that a song that
// uses none of it saves exactly the 18 lines. In the order written:
//   volume=V1,...,V8        each track's volume, 0..127; written when one is not 100
//   pan=P1,...,P8           each track's pan, 0..127 with 64 the centre; when one is not 64
//   mute=M1,...,M8          1 for a muted track, else 0; when one is muted
//   solo=S1,...,S8          1 for a soloed track, else 0; when one is soloed
//   swing=S                 the swing, 50..75; when it is not 50
//   velocityN=S:V,...       track N (1..8): the notes that strike with another velocity than 127,
//                           each as its start step (0..1000) and velocity (1..127)
// then every line of a name this version does not know, as it was read.

// The extension lines of `song`, each ending in CR LF; empty for a song that uses none.
std::string FormatExtensionLines(const Song& song);

// Reads the extension lines of a project into `song`, whose grids are read already: `lines` are
// the file's lines after line 18, the first of them line `firstLineNumber`. A value out of range
// or malformed leaves its default and adds a warning naming its line; a line of another form is
// left out with a warning; a line of an unknown name is kept in song.KeptLines, up to
// MaxKeptLines of them. Every cell of a note takes the velocity of its start.
void ReadExtensionLines(const std::vector<std::string_view>& lines, int firstLineNumber, Song& song,
                        std::vector<std::string>& warnings);

inline constexpr std::size_t MaxKeptLines = 100;
// The extension lines read at most: those of known names and the kept ones, with room to spare.
inline constexpr std::size_t MaxExtensionLines = 128;

} // namespace tolvane
