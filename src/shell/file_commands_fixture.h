/*
 * Shared fixture for the File menu tests. FileCommandsTest owns a TestWindow whose dialog seam
 * takes queued answers, and it reaches the Form1 inside it. It offers lookups of controls by
 * object name, helpers to save the sample project, open a file, and click or drag on the board by
 * cell. Take records a Snapshot of what a command that does nothing must leave unchanged. Free
 * helpers read and write raw file bytes and turn MIDI short messages into hex text for comparison.
 */
#pragma once

// The main window for tests of the File menu, answered through the dialog seam, with a sample song
// and the helpers that read back what the commands wrote.

#include "board/board_widget.h"
#include "files/midi_export.h"
#include "files/project_file.h"
#include "shell/board_controller.h"
#include "shell/form1.h"
#include "test_support/note_fixtures.h"
#include "test_support/test_window.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tolvane::file_commands {

using testing_notes::PutNote;

const QString AppTitle = QStringLiteral("Tolvane Corlune Pro");
// CellCentre turns board cells into pixels with this size, so clicks land on the intended cell
// only if the board draws cells 16 pixels square.
constexpr int CellPixels = 16;

// Notes on several tracks, one of them drawn with another instrument than its track's current
// one, a percussion note, tempo 200.
inline Song SampleSong() {
    Song song;
    PutNote(song, 0, 67, 0, 3, 0);
    PutNote(song, 1, 40, 2, 5, 129);
    PutNote(song, 2, 60, 104, 106, 20);
    PutNote(song, 2, 62, 110, 111, 7);
    PutNote(song, 5, 30, 8, 9, 33);
    // One instrument per track. Track 2's is 7 while its note at steps 104..106 carries 20, the
    // mismatch the Open test relies on; track 1 uses 129, both here and in its note.
    song.TrackInst = {3, 129, 7, 0, 0, 33, 0, 0};
    song.Tempo = 200;
    return song;
}

inline bool WriteBytes(const QString& path, const std::string& bytes) {
    QFile file(path);
    // True only when the file opens and the write returns the full byte count; a short write
    // counts as failure.
    return file.open(QIODevice::WriteOnly) &&
           file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
               static_cast<qint64>(bytes.size());
}

inline std::optional<std::string> ReadBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // nullopt separates an unreadable file from an empty one, so a comparison with
        // FormatProject output cannot pass by accident.
        return std::nullopt;
    }
    return file.readAll().toStdString();
}

inline QString Hex(ShortMessage m) {
    // Status first, as two zero-padded hex digits, then Data1 and, for a three-byte message,
    // Data2. Example: a two-byte message with status C2 and data 7 gives "C2 07"; a three-byte one
    // gives "B2 00 00".
    QString text = QStringLiteral("%1").arg(StatusOf(m), 2, 16, QLatin1Char('0'));
    for (int i = 1; i < ShortMessageLength(m); ++i) {
        text +=
            QStringLiteral(" %1").arg(i == 1 ? Data1Of(m) : Data2Of(m), 2, 16, QLatin1Char('0'));
    }
    return text.toUpper();
}

inline QStringList Hex(const std::vector<ShortMessage>& messages) {
    QStringList list;
    for (const ShortMessage m : messages) {
        list << Hex(m);
    }
    return list;
}

inline bool HasNoteOn(const std::vector<ShortMessage>& messages) {
    for (const ShortMessage m : messages) {
        // A high nibble of 9 with non-zero velocity counts; a 0x9n message with velocity 0 is the
        // usual MIDI note-off form and is not counted.
        if ((StatusOf(m) & 0xF0) == 0x90 && Data2Of(m) != 0) {
            return true;
        }
    }
    return false;
}

// What a command that ends without doing anything must leave as it was.
struct Snapshot {
    Song song;
    QString songPath;
    QString caption;
    EditState edit;
    int tempoBar = 0;
    QString tempoLabel;
    int instrumentList = 0;
    int firstStep = 0;
    int firstRow = 0;

    bool operator==(const Snapshot& other) const {
        // From the edit state only ToolMode, InsertPos, SelStart, SelEnd, EditTrack and Hidden
        // take part, so two snapshots differing in other EditState fields still compare equal.
        return song == other.song && songPath == other.songPath && caption == other.caption &&
               edit.ToolMode == other.edit.ToolMode && edit.InsertPos == other.edit.InsertPos &&
               edit.SelStart == other.edit.SelStart && edit.SelEnd == other.edit.SelEnd &&
               edit.EditTrack == other.edit.EditTrack && edit.Hidden == other.edit.Hidden &&
               tempoBar == other.tempoBar && tempoLabel == other.tempoLabel &&
               instrumentList == other.instrumentList && firstStep == other.firstStep &&
               firstRow == other.firstRow;
    }
};

class FileCommandsTest : public testing::Test {
protected:
    explicit FileCommandsTest(const TestWindowOptions& options = {})
        : test(options), window(*test.window) {
        window.show();
    }

    template <typename T = QWidget> T* Control(const QString& name) {
        T* control = window.findChild<T*>(name);
        // Records a failure naming the control but still returns, possibly null, so the test goes
        // on.
        EXPECT_NE(control, nullptr) << name.toStdString();
        return control;
    }
    QToolButton* Button(const char* name, int index) {
        // Builds names such as "TrackSel_2" from a base name and an index.
        return Control<QToolButton>(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(index));
    }
    QScrollBar* Bar(const char* name) { return Control<QScrollBar>(QLatin1String(name)); }

    QString Path(const QString& name) const { return test.folder.filePath(name); }

    QString SaveSample(const QString& name, const Song& song = SampleSong()) {
        const QString path = Path(name);
        // Writes FormatProject output, so the file is a project the window can open.
        EXPECT_TRUE(WriteBytes(path, FormatProject(song)));
        return path;
    }

    void Open(const QString& path) {
        // The path is queued as the next file-dialog answer before Open is triggered, so the
        // dialog seam hands it back instead of prompting.
        test.dialogs.fileNames.push_back(path);
        window.Menu().mOpen->trigger();
    }

    QPoint CellCentre(int col, int row) const {
        // Example: cell (5, 3) is the point (88, 56).
        return {col * CellPixels + CellPixels / 2, row * CellPixels + CellPixels / 2};
    }
    void ClickBoard(int col, int row) {
        QTest::mouseClick(window.Board(), Qt::LeftButton, {}, CellCentre(col, row));
    }
    // A drag with the Select Area tool over the view's columns first..last.
    void SelectColumns(int first, int last) {
        QTest::mouseClick(Button("FunctionBut", SelectAreaTool), Qt::LeftButton);
        // Row 3 is arbitrary; the columns decide the selection, counted from the view's first
        // step. After scrolling 100 steps, columns 2..6 select steps 102..106.
        QTest::mousePress(window.Board(), Qt::LeftButton, {}, CellCentre(first, 3));
        QTest::mouseMove(window.Board(), CellCentre(last, 3));
        QTest::mouseRelease(window.Board(), Qt::LeftButton, {}, CellCentre(last, 3));
    }

    Snapshot Take() {
        const ViewModel& view = window.BoardView().View();
        // The braced list fills Snapshot in field order, so it must follow the struct's
        // declaration order.
        return {window.CurrentSong(),
                window.SongPath(),
                window.windowTitle(),
                window.Edit(),
                Bar("HScroll2")->value(),
                Control<QLabel>(QStringLiteral("TempoLabel"))->text(),
                Control<QComboBox>(QStringLiteral("Combo1"))->currentIndex(),
                view.FirstStep(),
                view.FirstRow()};
    }

    TestWindow test;
    Form1& window;
};

// --- New

} // namespace tolvane::file_commands
