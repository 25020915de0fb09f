#pragma once

#include "playback/transport.h"

#include <optional>

namespace tolvane {

// The range that Loop Play repeats: the selected steps when a selection is complete (`selFirst`
// to `selLast`, both 0 or more), otherwise the steps from the start position to the song's end.
// None when the start position lies after the song's end: play then runs once as usual. Steps are
// held to the grid; the range repeats until play is stopped.
std::optional<LoopRange> LoopPlayRange(int selFirst, int selLast, int insertPos, int songEnd);

} // namespace tolvane
