/*
 * Resets the clipboard's note, instrument and velocity grids to empty cells, instrument 0 and the
 * default velocity.
 */
#include "editing/clipboard.h"

namespace tolvane {

void Clipboard::Empty() {
    for (auto& track : ClipNotes) {
        track.fill(EmptyCell);
    }
    for (auto& track : ClipInsts) {
        track.fill(0);
    }
    for (auto& track : ClipVels) {
        track.fill(DefaultVelocity);
    }
}

} // namespace tolvane
