// Import read against the export: every song exported, imported and exported again gives the same
// file, and the import gives back the song as drawn. Files written by other tools (csvmidi,
// Python's mido) import to the grids they describe.
#include "files/midi_export.h"
#include "files/midi_import.h"
#include "files/project_file.h"
#include "test_support/densest_song.h"

#include "test_support/note_fixtures.h"
#include "test_support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

namespace tolvane {
namespace {

using testing_notes::PutNote;

// Parses the bytes and imports them. A parse failure is recorded as a non-fatal test failure with
// the parser's message, and the default result is returned; callers then assert on its song.
MidiImportResult ImportImage(const std::vector<std::uint8_t>& image) {
    MidiReadResult read = ParseMidi(image);
    if (!read.file) {
        ADD_FAILURE() << read.error;
        return {};
    }
    return ImportMidi(*read.file);
}

// The song the import gives back for a song drawn with the mouse: a percussion note comes back in
// the row of its sound's key (the export keeps no row for it), and each track's instrument is that
// of its first note.
Song AsImported(Song song) {
    // Walks each track's steps in order, keeping the row of the latest note start so that its
    // continuations are rewritten onto that same row.
    for (int t = 0; t < TrackCount; ++t) {
        std::optional<int> first;
        int row = 0;
        for (int s = 0; s < StepCount; ++s) {
            const Cell cell = song.NoteGrid[t][s];
            if (!HoldsNote(cell)) {
                continue;
            }
            const int instrument = song.InstGrid[t][s];
            if (!IsContinuation(cell)) {
                // Only the first start on the track sets first; later starts leave it.
                first = first ? first : instrument;
                // A percussion note's row comes from its sound's key, counted down from the top
                // row, not from the row it was drawn in.
                row = IsPercussion(instrument) ? RowCount - 1 - PercussionKey(instrument)
                                               : RowOf(cell);
            }
            // The cell is rebuilt from the row alone, as a start or a continuation, so nothing
            // else the drawn cell held is kept.
            song.NoteGrid[t][s] = IsContinuation(cell) ? ContinuationCell(row) : StartCell(row);
        }
        // A track with no note start gets instrument 0.
        song.TrackInst[t] = static_cast<std::int16_t>(first.value_or(0));
    }
    return song;
}

// Notes of random lengths, rows and instruments (percussion among them) on every track.
Song RandomSong(unsigned seed) {
    // A fixed seed makes each random case the same on every run.
    std::mt19937 random(seed);
    // Gives a uniform integer from low to high, both ends included.
    const auto pick = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    Song song;
    for (int t = 0; t < TrackCount; ++t) {
        // The first note starts at step 0 to 8. After a note ends at last, s is set to last and
        // the step adds 1 to 12, so notes never overlap and up to 11 empty steps lie between them.
        // Example: a note at 3 with length pick 7 ends at 10, and the next may start at 11.
        for (int s = pick(0, 8); s < StepCount; s += pick(1, 12)) {
            // A note covers 1 to 11 steps, cut short at the last grid step.
            const int last = std::min(LastGridStep, s + pick(0, 10));
            PutNote(song, t, pick(0, RowCount - 1), s, last, pick(0, InstrumentCount - 1));
            s = last;
        }
    }
    song.Tempo = static_cast<std::int16_t>(pick(MinTempo, MaxTempo));
    return song;
}

struct SongCase {
    std::string name;
    Song song;
};

std::vector<SongCase> Songs() {
    std::vector<SongCase> songs;
    // The golden projects are parsed with DefaultTempo. A failed load is recorded, and an empty
    // song stands in its place so the other cases still run.
    for (const char* golden : {"empty-song.mia", "one-note-track0-row67-steps0-3.mia"}) {
        const LoadResult loaded = ParseProject(Golden(golden), DefaultTempo);
        EXPECT_TRUE(loaded.song) << golden;
        songs.push_back({golden, loaded.song.value_or(Song{})});
    }
    Song switches;
    PutNote(switches, 0, 67, 0, 3, 0);
    PutNote(switches, 0, 60, 4, 5, 129); // a program, a percussion sound, the program again
    PutNote(switches, 0, 60, 6, 6, 0);
    PutNote(switches, 0, 61, 7, 9, 40);
    PutNote(switches, 1, 20, 0, 1, 129); // two percussion sounds in turn, the same one twice
    PutNote(switches, 1, 20, 2, 2, 131);
    PutNote(switches, 1, 99, 3, 4, 131);
    PutNote(switches, 2, 10, 0, 30, 5);
    PutNote(switches, 2, 10, 31, 31, 5); // the same row again at once
    switches.Tempo = 90;
    songs.push_back({"ProgramAndPercussionSwitches", switches});

    Song edges;
    // These notes hit the extremes tested here: rows 0 and 127, steps 0 and 1000, and one note
    // spanning the whole grid on track 1.
    PutNote(edges, 0, 0, 0, 0, 0);
    PutNote(edges, 1, 127, 0, 1000, 127);
    PutNote(edges, 2, 0, 1000, 1000, 174);
    PutNote(edges, 7, 127, 1000, 1000, 128);
    PutNote(edges, 6, 64, 999, 1000, 1);
    songs.push_back({"StepsZeroAnd1000RowsZeroAnd127", edges});

    songs.push_back({"Densest", DensestSong()});
    // Four random songs, from seeds 1 to 4.
    for (unsigned seed = 1; seed <= 4; ++seed) {
        songs.push_back({"Random" + std::to_string(seed), RandomSong(seed)});
    }
    return songs;
}

TEST(MidiRoundTripTest, ExportImportExportGivesTheSameFileAndTheSong) {
    for (const SongCase& c : Songs()) {
        // The first export is the reference: the imported song must equal the drawn song in its
        // imported form, export the same bytes again, and report no change.
        const std::vector<std::uint8_t> first = BuildMidiFile(c.song, TrackSet{});
        const MidiImportResult imported = ImportImage(first);
        ASSERT_TRUE(imported.song) << c.name;
        EXPECT_TRUE(*imported.song == AsImported(c.song)) << c.name;
        // The comparison is with the first export, not with the drawn song, so percussion rows and
        // track instruments may differ from the drawing while the bytes stay equal.
        EXPECT_TRUE(BuildMidiFile(*imported.song, TrackSet{}) == first) << c.name;
        EXPECT_FALSE(ReportsAChange(imported.report))
            << c.name << ": " << ReportText(imported.report);
    }
}

TEST(MidiRoundTripTest, EveryTempoComesBack) {
    Song song;
    PutNote(song, 3, 50, 10, 12, 7);
    // Every tempo in range is tried; the one note gives each file some content.
    for (int tempo = MinTempo; tempo <= MaxTempo; ++tempo) {
        song.Tempo = static_cast<std::int16_t>(tempo);
        const std::vector<std::uint8_t> first = BuildMidiFile(song, TrackSet{});
        const MidiImportResult imported = ImportImage(first);
        ASSERT_TRUE(imported.song) << tempo;
        EXPECT_EQ(imported.song->Tempo, tempo);
        EXPECT_TRUE(BuildMidiFile(*imported.song, TrackSet{}) == first) << tempo;
    }
}

TEST(MidiRoundTripTest, TheGoldenMidiFilesImportAndExportAsThemselves) {
    // Each golden MIDI file must import and export again byte for byte.
    for (const char* golden : {"empty-song.mid", "one-note-track0-row67-steps0-3.mid",
                               "one-note-plus-percussion-track1-inst129-steps4-5.mid"}) {
        const std::string bytes = Golden(golden);
        const std::vector<std::uint8_t> image(bytes.begin(), bytes.end());
        const MidiImportResult imported = ImportImage(image);
        ASSERT_TRUE(imported.song) << golden;
        EXPECT_TRUE(BuildMidiFile(*imported.song, TrackSet{}) == image) << golden;
    }
}

// --- Files of other tools

std::vector<std::string> NotesOf(const Song& song) {
    // Each note is written as "tT a-b rR iI": its track, first and last step, and the row and
    // instrument of its start cell.
    std::vector<std::string> notes;
    for (int t = 0; t < TrackCount; ++t) {
        for (int s = 0; s < StepCount; ++s) {
            const Cell cell = song.NoteGrid[t][s];
            if (ClassOf(cell) != CellClass::Start) {
                continue;
            }
            int last = s;
            // The note is extended while the next cell is a continuation; the bound keeps last + 1
            // inside the grid.
            while (last < LastGridStep && IsContinuation(song.NoteGrid[t][last + 1])) {
                ++last;
            }
            notes.push_back("t" + std::to_string(t) + " " + std::to_string(s) + "-" +
                            std::to_string(last) + " r" + std::to_string(RowOf(cell)) + " i" +
                            std::to_string(song.InstGrid[t][s]));
        }
    }
    return notes;
}

bool RunCommand(const std::string& command) {
    // A nonzero status from the shell counts as failure.
    return std::system(command.c_str()) == 0;
}

TEST(MidiForeignFileTest, CsvmidiFormat1WithRunningStatusAndDrums) {
    // The test is skipped where csvmidi is not installed.
    if (!std::filesystem::exists("/usr/bin/csvmidi")) {
        GTEST_SKIP() << "csvmidi is not installed";
    }
    ScratchFolder folder;
    // Format 1 with 480 ticks a quarter, and tempo 500000 microseconds a quarter, which is 120
    // BPM. 480 ticks come back as four steps, so one step is 120 ticks: keys 72 and 74 give steps
    // 0-3 and 4-7 on rows 55 and 53 (127 minus the key), and each 120-tick drum hit gives a single
    // step.
    WriteBytes(folder / "song.csv", "0, 0, Header, 1, 3, 480\n"
                                    "1, 0, Start_track\n"
                                    "1, 0, Tempo, 500000\n"
                                    "1, 0, Time_signature, 4, 2, 24, 8\n"
                                    "1, 0, End_track\n"
                                    "2, 0, Start_track\n"
                                    "2, 0, Title_t, \"Lead\"\n"
                                    "2, 0, Program_c, 1, 40\n"
                                    "2, 0, Control_c, 1, 7, 100\n"
                                    "2, 0, Note_on_c, 1, 72, 90\n"
                                    "2, 240, Pitch_bend_c, 1, 8192\n"
                                    "2, 480, Note_off_c, 1, 72, 0\n"
                                    "2, 480, Note_on_c, 1, 74, 90\n"
                                    "2, 960, Note_on_c, 1, 74, 0\n"
                                    "2, 960, End_track\n"
                                    "3, 0, Start_track\n"
                                    "3, 0, Note_on_c, 9, 42, 80\n"
                                    "3, 120, Note_off_c, 9, 42, 0\n"
                                    "3, 240, Note_on_c, 9, 42, 80\n"
                                    "3, 360, Note_off_c, 9, 42, 0\n"
                                    "3, 360, End_track\n"
                                    "0, 0, End_of_file\n");
    // Turns the CSV into song.mid.
    ASSERT_TRUE(
        RunCommand("/usr/bin/csvmidi " + (folder / "song.csv") + " " + (folder / "song.mid")));
    const MidiImportResult imported = ImportMidiFile(folder / "song.mid");
    ASSERT_TRUE(imported.song) << imported.error;
    EXPECT_EQ(NotesOf(*imported.song),
              (std::vector<std::string>{"t0 0-3 r55 i40", "t0 4-7 r53 i40", "t1 0-0 r85 i135",
                                        "t1 2-2 r85 i135"}));
    EXPECT_EQ(imported.song->Tempo, 120);
    EXPECT_EQ(ReportText(imported.report), "Imported 4 of 4 notes on 2 tracks at 120 BPM.\n"
                                           "Kept as track volume and pan: 1 controller event.\n"
                                           "Not kept: 1 pitch bend.");
    // Each note-on velocity lands in VelGrid at its note's start step.
    EXPECT_EQ(imported.song->VelGrid[0][0], 90);
    EXPECT_EQ(imported.song->VelGrid[1][2], 80);
}

class MidoFormat0 : public testing::TestWithParam<int> {};

TEST_P(MidoFormat0, ImportsToTheExpectedGrid) {
    // The script sets every time from d, so each division gives the same grid: d // 4 ticks is one
    // step. With d = 96: the 24-tick drum takes step 0, the chord ends at 96 ticks (steps 0-3),
    // and the second drum starts at 96 + 48 = 144 ticks, which is step 6.
    const int division = GetParam();
    ScratchFolder folder;
    WriteBytes(folder / "write.py",
               "import sys, mido\n"
               "d = int(sys.argv[2])\n"
               "f = mido.MidiFile(type=0, ticks_per_beat=d)\n"
               "t = mido.MidiTrack()\n"
               "f.tracks.append(t)\n"
               "M = mido.Message\n"
               "t.append(mido.MetaMessage('set_tempo', tempo=mido.bpm2tempo(90)))\n"
               "t.append(M('program_change', channel=0, program=24, time=0))\n"
               "t.append(M('note_on', channel=0, note=60, velocity=100, time=0))\n"
               "t.append(M('note_on', channel=0, note=64, velocity=100, time=0))\n"
               "t.append(M('note_on', channel=9, note=36, velocity=100, time=0))\n"
               "t.append(M('note_on', channel=9, note=36, velocity=0, time=d // 4))\n"
               "t.append(M('note_on', channel=0, note=60, velocity=0, time=d - d // 4))\n"
               "t.append(M('note_on', channel=0, note=64, velocity=0, time=0))\n"
               "t.append(M('note_on', channel=9, note=38, velocity=127, time=d // 2))\n"
               "t.append(M('note_off', channel=9, note=38, velocity=0, time=d // 4))\n"
               "f.save(sys.argv[1])\n");
    ASSERT_TRUE(RunCommand("/usr/bin/python3 " + (folder / "write.py") + " " +
                           (folder / "song.mid") + " " + std::to_string(division)));
    const MidiImportResult imported = ImportMidiFile(folder / "song.mid");
    ASSERT_TRUE(imported.song) << imported.error;
    // Channel 0 takes track 0 and channel 9 track 1; the chord's second note goes to spare track 2.
    EXPECT_EQ(NotesOf(*imported.song),
              (std::vector<std::string>{"t0 0-3 r67 i24", "t1 0-0 r91 i129", "t1 6-6 r89 i131",
                                        "t2 0-3 r63 i24"}));
    EXPECT_EQ(imported.song->Tempo, 90);
    EXPECT_EQ(imported.report.NotesImported, 4);
    // 96, 480 and 960 all divide by 4, so every event falls on a step and none is moved.
    EXPECT_EQ(imported.report.MovedToGrid, 0);
}

// Each division runs as its own test case.
INSTANTIATE_TEST_SUITE_P(Divisions, MidoFormat0, testing::Values(96, 480, 960));

} // namespace
} // namespace tolvane
