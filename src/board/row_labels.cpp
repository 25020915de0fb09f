/*
 * Builds the note-row names once and turns them into the side bar's text for the rows in view. The
 * constructor fills NoteNames from a comma-separated list, then RowNames so that higher pitches
 * get lower row indices. FillSideBar reads those names for each visible row, asks IsLabelled
 * whether the row height leaves room for a label, and marks the sharps.
 */
#include "board/row_labels.h"

#include "board/view_model.h"

#include <cstddef>
#include <string_view>

namespace tolvane {

RowLabels::RowLabels() {
    constexpr std::string_view names = "C,C#,D,D#,E,F,F#,G,G#,A,A#,B";
    std::size_t start = 0;
    for (std::string& name : NoteNames) {
        const std::size_t comma = names.find(',', start);
        // "B" has no comma after it: find returns npos, and substr then takes the rest of the
        // string.
        name = std::string(names.substr(start, comma - start));
        start = comma + 1;
    }
    for (int octave = 0; octave <= 11; ++octave) {
        for (int n = 0; n < 12; ++n) {
            // Octaves run to 11 so the loop reaches past the top note; notes at RowCount and above
            // are skipped by the check below.
            const int midiNote = 12 * octave + n;
            if (midiNote < RowCount) {
                // Row indices count down from the highest note: MIDI 60 is octave 5, note 0, and
                // lands at row RowCount - 61 as "5C", which is row 67 when RowCount is 128.
                RowNames[RowCount - 1 - midiNote] = std::to_string(octave) + NoteNames[n];
            }
        }
    }
}

bool RowLabels::IsLabelled(int row, int rowPixels) {
    if (rowPixels >= LabelLinePixels) {
        return true;
    }
    // C, D, E, G and A: two rows apart at least, as F and B, next to E and C, are left out.
    constexpr std::array<bool, 12> shown{true,  false, true,  false, true,  false,
                                         false, true,  false, true,  false, false};
    return shown[static_cast<std::size_t>(MidiNoteOfRow(row) % 12)];
}

SideBar RowLabels::FillSideBar(const ViewModel& view) const {
    // Edge(1) is where the second row begins, which is the height of one row in pixels.
    const int rowPixels = view.Cells().Rows.Edge(1);
    SideBar bar;
    bar.RowIsSharp.reserve(static_cast<std::size_t>(view.ViewLastRow() + 1));
    for (int i = 0; i <= view.ViewLastRow(); ++i) {
        const int row = view.FirstRow() + i;
        // A row past the grid still gets an empty line and a false flag, so Text and RowIsSharp
        // keep one entry per visible row.
        if (!IsRow(row)) {
            bar.Text += "\r\n";
            bar.RowIsSharp.push_back(false);
            continue;
        }
        const std::string& name = RowNames[row];
        if (IsLabelled(row, rowPixels)) {
            bar.Text += name;
        }
        bar.Text += "\r\n";
        // Every name that reaches here is non-empty, so back() reads its last character.
        bar.RowIsSharp.push_back(name.back() == '#');
    }
    return bar;
}

} // namespace tolvane
