#pragma once

#include "song/cell.h"

#include <array>
#include <string>
#include <vector>

namespace tolvane {

struct ViewModel;

// The side bar's content for the visible rows.
struct SideBar {
    // One label per visible row, each followed by CR LF.
    std::string Text;
    // Per visible row: the row belongs to a black key (its label ends in "#").
    std::vector<bool> RowIsSharp;
};

// The names of the note rows: row r is labelled with the octave of MIDI note 127 - r followed by
// the note's name, so row 0 reads "10G", row 67 "5C" and row 127 "0C".
class RowLabels {
public:
    RowLabels();

    std::array<std::string, 12> NoteNames;
    std::array<std::string, RowCount> RowNames;

    // The labels of rows FirstRow .. FirstRow + ViewLastRow.
    SideBar FillSideBar(const ViewModel& view) const;
};

} // namespace tolvane
