/*
 * Drives SongDocument through edits, gestures, Undo and Redo, file reads and writes, and
 * replacements. It checks the song, path, flags, checkpoints and how often the listener is called.
 * Each test gets a fresh document whose listener counts calls. It also gets a scratch folder,
 * where files are made with WriteBytes, SaveProject or ExportMidi for the document to open,
 * recover or import.
 */
#include "document/song_document.h"

#include "files/midi_export.h"

#include "test_support/note_fixtures.h"
#include "test_support/scratch_folder.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace tolvane {
namespace {

using testing_notes::PutNote;

// A document whose listener counts what it hears.
class SongDocumentTest : public testing::Test {
protected:
    // The listener is set before any call, so every announcement is counted.
    SongDocumentTest() {
        document.SetListener([this] { ++announced; });
    }

    // Makes a one-step note on track 0, after which NoteGrid[0][step] reads 67; each call is one
    // Change named Draw Note.
    void DrawNote(int step) {
        document.Change("Draw Note", [step](Song& song) { PutNote(song, 0, 67, step, step, 0); });
    }

    SongDocument document;
    int announced = 0;
    ScratchFolder folder;
};

TEST_F(SongDocumentTest, AChangeIsOneStepThatLeavesTheSongUnsaved) {
    DrawNote(4);
    EXPECT_EQ(document.Current().NoteGrid[0][4], 67);
    EXPECT_EQ(document.History().UndoLabel(), "Draw Note");
    EXPECT_TRUE(document.Unsaved());
    EXPECT_EQ(announced, 1);

    // An edit that changes nothing returns false, takes no step and announces nothing.
    EXPECT_FALSE(document.Change("Paste", [](Song&) {}));
    EXPECT_EQ(document.History().UndoCount(), 1u) << "nothing changed: no step";
    EXPECT_EQ(announced, 1);
}

TEST_F(SongDocumentTest, AGestureIsOneStepFromItsStartToItsEnd) {
    // The ten edits inside the gesture are applied at once but neither recorded nor announced.
    // EndGesture makes them one step, so a single Undo goes from 130 back to 120.
    document.BeginGesture();
    for (int tempo = 121; tempo <= 130; ++tempo) {
        document.Change("Tempo", [tempo](Song& song) { song.Tempo = std::int16_t(tempo); });
    }
    EXPECT_EQ(document.Current().Tempo, 130) << "applied at once";
    EXPECT_FALSE(document.History().CanUndo());
    EXPECT_FALSE(document.Unsaved());
    EXPECT_EQ(announced, 0);

    EXPECT_TRUE(document.EndGesture("Tempo"));
    EXPECT_EQ(document.History().UndoCount(), 1u);
    EXPECT_TRUE(document.Unsaved());
    EXPECT_EQ(announced, 1);
    ASSERT_TRUE(document.Undo());
    EXPECT_EQ(document.Current().Tempo, 120);

    // EndGesture closed the gesture, so a second call records nothing.
    EXPECT_FALSE(document.EndGesture("Tempo")) << "no gesture open";
}

TEST_F(SongDocumentTest, UndoAndRedoBringTheWholeSongBack) {
    DrawNote(4);
    document.Change("Tempo", [](Song& song) { song.Tempo = 200; });
    const Song changed = document.Current();
    ASSERT_TRUE(document.Undo());
    ASSERT_TRUE(document.Undo());
    EXPECT_EQ(document.Current(), Song{});
    EXPECT_FALSE(document.Undo());
    ASSERT_TRUE(document.Redo());
    ASSERT_TRUE(document.Redo());
    EXPECT_EQ(document.Current(), changed);
    // Two changes, two undos and two redos make six announcements; the refused third Undo adds
    // none.
    EXPECT_EQ(announced, 6);
}

TEST_F(SongDocumentTest, SaveAndOpenTitleTheSongAndLeaveNothingUnsaved) {
    DrawNote(4);
    const std::string path = folder / "song.mia";
    ASSERT_TRUE(document.Save(path));
    EXPECT_EQ(document.Path(), path);
    EXPECT_FALSE(document.Unsaved());
    EXPECT_TRUE(document.History().CanUndo()) << "saving keeps the history";

    // New drops the history that the save kept.
    document.New();
    EXPECT_TRUE(document.Untitled());
    EXPECT_EQ(document.Current(), Song{});
    EXPECT_FALSE(document.History().CanUndo());

    // The opened song is the drawn one that was saved: titled, nothing unsaved and no history.
    ASSERT_TRUE(document.Open(path).song);
    EXPECT_EQ(document.Current().NoteGrid[0][4], 67);
    EXPECT_EQ(document.Path(), path);
    EXPECT_FALSE(document.Unsaved());
    EXPECT_FALSE(document.History().CanUndo());
}

TEST_F(SongDocumentTest, ARefusedFileOrWriteLeavesEverythingAsItWas) {
    DrawNote(4);
    // Each failure below is a broken project, a missing copy, or a save into a folder that does
    // not exist. Each must leave the song, path, flags and history alone and announce nothing
    // beyond the one draw.
    const Song before = document.Current();
    WriteBytes(folder / "broken.mia", "1,2\r\n");
    EXPECT_FALSE(document.Open(folder / "broken.mia").song);
    EXPECT_FALSE(document.Recover(folder / "missing.mia").song);
    EXPECT_FALSE(document.Save(folder / "no-such-folder/song.mia"));
    EXPECT_EQ(document.Current(), before);
    EXPECT_TRUE(document.Untitled());
    EXPECT_TRUE(document.Unsaved());
    EXPECT_TRUE(document.History().CanUndo());
    EXPECT_EQ(announced, 1);
}

TEST_F(SongDocumentTest, AFileWithValuesReplacedOpensAsChangedAndSavesRepaired) {
    std::string text = FormatProject(Song{});
    text.replace(0, 2, "500"); // track 0, step 0: a cell outside the encoding
    WriteBytes(folder / "foreign.mia", text);
    const LoadResult loaded = document.Open(folder / "foreign.mia");
    ASSERT_TRUE(loaded.song);
    // One note cell was replaced, so the song opens titled but unsaved, with no history and one
    // announcement.
    EXPECT_EQ(loaded.repairs.noteCells, 1);
    EXPECT_EQ(document.Path(), folder / "foreign.mia");
    EXPECT_TRUE(document.Unsaved());
    EXPECT_FALSE(document.History().CanUndo());
    EXPECT_EQ(announced, 1);

    // Saving writes the repaired song, which formats as the empty song it was made from.
    ASSERT_TRUE(document.Save(document.Path()));
    EXPECT_FALSE(document.Unsaved());
    EXPECT_EQ(ReadBytes(folder / "foreign.mia"), FormatProject(Song{}));
}

TEST_F(SongDocumentTest, ARecoveredCopyIsUntitledAndUnsaved) {
    Song copy;
    PutNote(copy, 3, 10, 0, 2, 40);
    ASSERT_TRUE(SaveProject(folder / "recovery.mia", copy));
    // A save and a draw come first, so the recovery replaces a titled song that has a history.
    ASSERT_TRUE(document.Save(folder / "song.mia"));
    DrawNote(4);

    ASSERT_TRUE(document.Recover(folder / "recovery.mia").song);
    EXPECT_EQ(document.Current(), copy);
    EXPECT_TRUE(document.Untitled());
    EXPECT_TRUE(document.Unsaved());
    EXPECT_FALSE(document.History().CanUndo());
}

TEST_F(SongDocumentTest, AnImportedSongIsUntitledAndUnsavedWithoutHistory) {
    Song exported;
    PutNote(exported, 2, 50, 8, 11, 33);
    exported.TrackInst[2] = 33;
    exported.Tempo = 75;
    ASSERT_TRUE(ExportMidi(folder / "song.mid", exported, TrackSet{}));
    ASSERT_TRUE(document.Save(folder / "song.mia"));
    DrawNote(4);
    // Reset so that only the import's own announcement counts.
    announced = 0;

    const MidiImportResult imported = document.ImportMidi(folder / "song.mid");
    ASSERT_TRUE(imported.song);
    EXPECT_EQ(imported.report.NotesImported, 1);
    // Export and import give back the same song, instrument and tempo included.
    EXPECT_EQ(document.Current(), exported);
    EXPECT_TRUE(document.Untitled());
    EXPECT_TRUE(document.Unsaved());
    EXPECT_FALSE(document.History().CanUndo());
    EXPECT_EQ(announced, 1);

    // A track chunk that claims 9 bytes and holds none.
    WriteBytes(folder / "broken.mid", std::string("MThd\0\0\0\6\0\1\0\1\0\x60MTrk\0\0\0\x09", 22));
    DrawNote(5);
    const Song before = document.Current();
    const MidiImportResult refused = document.ImportMidi(folder / "broken.mid");
    EXPECT_FALSE(refused.song);
    // The refusal must name byte 14, and the document keeps the note drawn since, along with its
    // history.
    EXPECT_NE(refused.error.find("byte 14"), std::string::npos) << refused.error;
    EXPECT_EQ(document.Current(), before);
    EXPECT_TRUE(document.History().CanUndo());
}

TEST_F(SongDocumentTest, AFileWithoutTempoKeepsTheCurrentTempo) {
    document.Change("Tempo", [](Song& song) { song.Tempo = 90; });
    std::string lines;
    // The file holds only these sixteen lines and no tempo line, so the 90 set before stays.
    for (int line = 0; line < 16; ++line) {
        lines += line % 2 == 0 ? "-1\r\n" : "0\r\n";
    }
    WriteBytes(folder / "grids-only.mia", lines);
    ASSERT_TRUE(document.Open(folder / "grids-only.mia").song);
    EXPECT_EQ(document.Current().Tempo, 90);
}

// Modified follows the song's difference from what was saved or opened, whatever the history did
// in between, and so does Unsaved; each save, open, new song or recovery is a checkpoint.
TEST_F(SongDocumentTest, ModifiedComparesWithTheSongAsLastSavedOrOpened) {
    const std::string path = folder / "song.mia";
    const std::string copy = folder / "copy.mia";
    // The steps run in order on one document. A save after undoing past the first save makes that
    // older song the saved one. After the recovery every edit stays modified, because a recovered
    // copy has no saved song until it is saved.
    const struct {
        const char* what;
        std::function<void()> act;
        bool modified;
        int checkpoints;
    } steps[] = {
        {"a new document", [] {}, false, 0},
        {"draw", [this] { DrawNote(4); }, true, 0},
        {"undo to the empty song", [this] { document.Undo(); }, false, 0},
        {"redo", [this] { document.Redo(); }, true, 0},
        {"save", [&] { ASSERT_TRUE(document.Save(path)); }, false, 1},
        {"draw again", [this] { DrawNote(8); }, true, 1},
        {"undo to the saved song", [this] { document.Undo(); }, false, 1},
        {"undo past it", [this] { document.Undo(); }, true, 1},
        {"save a copy", [&] { ASSERT_TRUE(document.Save(copy)); }, false, 2},
        {"tempo", [this] { document.Change("Tempo", [](Song& s) { s.Tempo = 90; }); }, true, 2},
        {"open", [&] { ASSERT_TRUE(document.Open(path).song); }, false, 3},
        {"draw", [this] { DrawNote(2); }, true, 3},
        {"new", [this] { document.New(); }, false, 4},
        {"recover", [&] { ASSERT_TRUE(document.Recover(path).song); }, true, 5},
        {"draw on the copy", [this] { DrawNote(9); }, true, 5},
        {"undo on the copy", [this] { document.Undo(); }, true, 5},
        {"save the copy", [&] { ASSERT_TRUE(document.Save(copy)); }, false, 6},
    };
    // Unsaved must agree with Modified after every step.
    for (const auto& step : steps) {
        step.act();
        EXPECT_EQ(document.Modified(), step.modified) << step.what;
        EXPECT_EQ(document.Unsaved(), step.modified) << step.what;
        EXPECT_EQ(document.Checkpoints(), step.checkpoints) << step.what;
    }
}

// Whatever takes the place of a song that differs from its save hands that song over first; a
// refused file hands over nothing.
TEST_F(SongDocumentTest, ASongWithUnsavedChangesIsHandedOverBeforeItIsReplaced) {
    const std::string path = folder / "song.mia";
    Song saved;
    PutNote(saved, 1, 30, 0, 3, 0);
    ASSERT_TRUE(SaveProject(path, saved));
    ASSERT_TRUE(ExportMidi(folder / "song.mid", saved, TrackSet{}));
    WriteBytes(folder / "broken.mia", "1,2\r\n");
    const struct {
        const char* what;
        std::function<bool()> replace; // whether the song was replaced
    } replacements[] = {
        {"new", [this] { return (document.New(), true); }},
        {"open", [&] { return document.Open(path).song.has_value(); }},
        {"recover", [&] { return document.Recover(path).song.has_value(); }},
        {"import", [&] { return document.ImportMidi(folder / "song.mid").song.has_value(); }},
        {"a refused file", [&] { return document.Open(folder / "broken.mia").song.has_value(); }},
    };
    // handedOver is cleared just before each replacement, so what the preparing opens hand over is
    // not counted.
    std::vector<Song> handedOver;
    document.SetReplaceListener([&](const Song& outgoing) { handedOver.push_back(outgoing); });
    for (const auto& r : replacements) {
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(document.Open(path).song);
        DrawNote(7);
        const Song unsaved = document.Current();
        handedOver.clear();
        // A successful replacement hands over exactly the edited song, once; the refused open
        // hands over none.
        const bool replaced = r.replace();
        EXPECT_EQ(handedOver, replaced ? std::vector<Song>{unsaved} : std::vector<Song>{});

        // Undone back to its save, or just opened, the song has nothing to hand over.
        ASSERT_TRUE(document.Open(path).song);
        DrawNote(7);
        // Undone back to what was opened, the song is not modified, so nothing is handed over
        // whether or not the replacement succeeds.
        ASSERT_TRUE(document.Undo());
        handedOver.clear();
        r.replace();
        EXPECT_TRUE(handedOver.empty());
    }
}

TEST_F(SongDocumentTest, ExportLeavesTheDocumentAsItIs) {
    DrawNote(4);
    ASSERT_TRUE(document.ExportMidi(folder / "song.mid", TrackSet{}));
    EXPECT_TRUE(document.Untitled());
    EXPECT_TRUE(document.Unsaved());
    // The song is unchanged by the export; 148 is the size this one-note song exports to.
    EXPECT_EQ(ReadBytes(folder / "song.mid").size(), 148u);
}

} // namespace
} // namespace tolvane
