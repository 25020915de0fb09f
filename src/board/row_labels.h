#pragma once

#include "song/cell.h"

#include <array>
#include <string>
#include <vector>

namespace tolvane {

struct ViewModel;

// The side bar's content for the visible rows.
struct SideBar {
    // One label per visible row, each followed by CR LF; empty for the rows that short rows leave
    // without a label.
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

    // A label's line is this tall: rows as tall or taller are each labelled.
    static constexpr int LabelLinePixels = 16;

    // Whether grid row `row` is labelled when rows are `rowPixels` tall: every row at 16 pixels
    // and more; in shorter rows, so that labels never overlap, only the rows of C, D, E, G and A.
    static bool IsLabelled(int row, int rowPixels);

    // The labels of rows FirstRow .. FirstRow + ViewLastRow at the view's row height.
    SideBar FillSideBar(const ViewModel& view) const;
};

} // namespace tolvane
