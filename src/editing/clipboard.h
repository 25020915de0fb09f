#pragma once

#include "song/song.h"

namespace tolvane {

// The program's own clipboard for whole columns of all tracks: steps 0..ClipLastStep, counted from
// the first copied step, in the encoding of the song's grids. It outlives New and Open, so a block
// can be pasted into another song. Until the first copy it holds one empty step.
//
// A copy made with Edit Track Only holds that one track (OneTrack, at its own index in the
// grids), which pastes onto whichever track is the edit track then.
struct Clipboard {
    Grid ClipNotes;
    Grid ClipInsts;
    VelocityGrid ClipVels;
    int ClipLastStep = 0;
    int OneTrack = -1; // the track held alone, or -1: the clipboard holds every track

    Clipboard() { Empty(); }

    // Every note cell empty, every instrument cell 0 and every velocity the default; ClipLastStep
    // stays.
    void Empty();

    bool operator==(const Clipboard&) const = default;
};

} // namespace tolvane
