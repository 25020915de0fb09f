#pragma once

#include "files/midi_import.h"

#include <QDialog>

#include <optional>

class QSpinBox;

namespace tolvane {

// The question before importing a song longer than the board: "This song is 3:40 long; the board
// holds 2:36 of it at 96 BPM." and "Import from bar:" with a number field, 1 to the bar of the
// song's last note, 1 at first and selected, so that typing replaces it. Enter imports, Escape
// cancels the import.
class StartBarDialog : public QDialog {
    Q_OBJECT
public:
    // `fromBarOne`: the report of the song's import from bar 1.
    StartBarDialog(QWidget* window, const MidiImportReport& fromBarOne);

    int Bar() const;

private:
    QSpinBox* bar_;
};

// Asks over the active window; the bar chosen, or none when the import is cancelled.
std::optional<int> AskStartBar(const MidiImportReport& fromBarOne);

} // namespace tolvane
