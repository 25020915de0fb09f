#pragma once

#include "song/song.h"

namespace tolvane {

// The program's own clipboard for whole columns of all tracks: steps 0..ClipLastStep, counted from
// the first copied step, in the encoding of the song's grids. It outlives New and Open, so a block
// can be pasted into another song. Until the first copy it holds one empty step.
struct Clipboard {
    Grid ClipNotes;
    Grid ClipInsts;
    VelocityGrid ClipVels;
    int ClipLastStep = 0;

    Clipboard() { Empty(); }

    // Every note cell empty, every instrument cell 0 and every velocity the default; ClipLastStep
    // stays.
    void Empty();

    bool operator==(const Clipboard&) const = default;
};

} // namespace tolvane
