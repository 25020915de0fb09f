#pragma once

#include "files/midi_import.h"
#include "files/midi_import_frame.h"

#include <array>
#include <optional>
#include <vector>

namespace tolvane {

// The notes that may still go on the board, and the rule that lays them out.
//
// The parts in file order own tracks 1..8. Each part's notes go to its own track where it is free
// over their steps, in time order. Then the notes left over from every part (those of parts past
// the eighth among them), in order of end step, then start step, then part, then time in the file,
// go to a track free over their steps, preferring one that no part owns, and among those the one
// whose last note before the note's start ends latest (best fit), ties to the lowest track; a note
// that fits nowhere is dropped.
//
// Few of a file's notes can matter: a part's own track is free at a step only for the first of its
// notes starting there (any note placed before it covers that step), and of the leftovers starting
// at one step, those placed are the first few in the order above, one a track at most. So a note
// is kept here only while it may still be placed: the first note of each owning part at each step,
// and the best eight others at each step. Memory stays bounded whatever the file holds.
class Contenders {
public:
    explicit Contenders(int owningParts);

    // Whether a note of `part` starting at `step`, arriving in time order, is the first of its
    // part there on a track of its own; it must then be added with `first` set.
    bool TakeFirst(int part, int step);

    // Adds a note whose end is known. Returns the part of a note that can no longer be placed (the
    // note given or one it displaced), if any.
    std::optional<int> Add(const BoardNote& note, bool first);

    // Lays the notes onto `song`, counting what became of them into `report` and its parts.
    void LayOut(Song& song, MidiImportReport& report) const;

private:
    static constexpr int Kept = TrackCount; // others kept a step
    struct StepNotes {
        std::array<std::optional<BoardNote>, TrackCount> First; // by owning part
        std::array<BoardNote, Kept> Others; // the best, in the order leftovers are laid out
        int OtherCount = 0;
        std::uint8_t Taken = 0; // bit p: part p's first note here has come
    };

    int owningParts_;
    std::vector<StepNotes> steps_;
};

} // namespace tolvane
