// The rules that lay a MIDI file's notes onto the board: time, tempo, instruments, and the report
// of what was kept and what changed. The parts and their tracks are tested in
// midi_import_layout_test.cpp, the bars and the start bar in midi_import_bars_test.cpp.
#include "files/midi_import.h"

#include "test_support/imported_notes.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using namespace testing_midi;

// --- Time

struct TimeCase {
    // Ticks per quarter note. A step, a sixteenth, is division / 4 ticks.
    int division;
    std::uint32_t on;
    std::uint32_t off;
    // The first and last steps are both included: ticks 0 to 96 at division 96 span four steps and
    // read 0-3.
    std::string note; // as NotesOf writes it
    // Whether the start or the end fell between steps and had to be rounded.
    bool moved;
};

// Lets googletest describe a failing case by its division and ticks.
void PrintTo(const TimeCase& c, std::ostream* out) {
    *out << "division " << c.division << ", ticks " << c.on << ".." << c.off;
}

class ImportTime : public testing::TestWithParam<TimeCase> {};

// Both ends round to the nearest step, and the end is kept at least one step past the start, so
// even a note with no length covers one step.
TEST_P(ImportTime, ANoteTakesTheNearestStepsAtLeastOneLong) {
    const TimeCase& c = GetParam();
    const MidiImportResult result =
        Import(MidiFileOf(0, c.division, {Track().On(c.on, 0, 60).Off(c.off - c.on, 0, 60).End()}));
    ASSERT_TRUE(result.song);
    EXPECT_EQ(NotesOf(*result.song), Notes{c.note});
    EXPECT_EQ(result.report.MovedToGrid, c.moved ? 1 : 0);
    EXPECT_EQ(result.report.NotesImported, 1);
}

// At division 96 a step is 24 ticks, so ticks 11 to 35 are 0.46 and 1.46 steps; these round to 0
// and 1, giving one step at step 0, moved. At division 3 a step is 0.75 ticks, so ticks 1 to 5 are
// 1.33 and 6.67 steps, giving steps 1 to 6.
INSTANTIATE_TEST_SUITE_P(
    Divisions, ImportTime,
    testing::Values(
        TimeCase{96, 0, 96, "t0 0-3 r67 i0", false}, TimeCase{96, 48, 72, "t0 2-2 r67 i0", false},
        TimeCase{96, 11, 35, "t0 0-0 r67 i0", true},
        // Exactly halfway between two steps: the later one.
        TimeCase{96, 12, 36, "t0 1-1 r67 i0", true},
        TimeCase{96, 24, 24, "t0 1-1 r67 i0", true}, // no length: one step
        TimeCase{96, 24, 30, "t0 1-1 r67 i0", true},
        TimeCase{480, 120, 1920, "t0 1-15 r67 i0", false},
        TimeCase{960, 120, 360, "t0 1-1 r67 i0", true},
        TimeCase{960, 239, 481, "t0 1-1 r67 i0", true},
        // A division that four does not divide: a step is 24.25 ticks.
        TimeCase{97, 97, 194, "t0 4-7 r67 i0", false}, TimeCase{97, 24, 49, "t0 1-1 r67 i0", true},
        TimeCase{1, 1, 2, "t0 4-7 r67 i0", false}, TimeCase{3, 1, 5, "t0 1-6 r67 i0", true}));

TEST(MidiImportTest, NotesStartingAfterStep1000AreDroppedAndNotesRunningPastItCut) {
    // Division 4: a tick is a step.
    const MidiImportResult result = Import(MidiFileOf(0, 4,
                                                      {Track()
                                                           .On(999, 0, 60)
                                                           .On(1, 1, 61)
                                                           .Off(1, 0, 60)
                                                           .On(0, 2, 62) // step 1001
                                                           .Off(4, 1, 61)
                                                           .Off(0, 2, 62)
                                                           .End()}));
    ASSERT_TRUE(result.song);
    // Steps run from 0 to 1000. Note 60 plays ticks 999 to 1001 and fills steps 999 and 1000
    // without a cut. Note 61 runs to tick 1005 and is cut at step 1000. Channel 2's note starts at
    // tick 1001, past the board.
    EXPECT_EQ(NotesOf(*result.song), (Notes{"t0 999-1000 r67 i0", "t1 1000-1000 r66 i0"}));
    EXPECT_EQ(result.report.NotesRead, 3);
    EXPECT_EQ(result.report.NotesImported, 2);
    EXPECT_EQ(result.report.BeyondLastStep, 1);
    EXPECT_EQ(result.report.CutAtLastStep, 1);
    // Every tick falls on a step, so nothing is rounded.
    EXPECT_EQ(result.report.MovedToGrid, 0);
}

// A note-off ends the earliest open note of the same chunk, channel and key; a note-on of velocity
// 0 is a note-off; a note never ended is held to the end of its chunk.
TEST(MidiImportTest, ANoteOffEndsTheEarliestOpenNoteOfItsChunkChannelAndKey) {
    // Chunk 1's two channel-0 notes end at ticks 4 and 6 in the order they began, giving steps 0-3
    // and 2-5. The velocity-0 note-on at tick 6 ends channel 1's note. Chunk 2's channel-0
    // note-off at tick 3 ends only chunk 2's own note from tick 1.
    const MidiImportResult result =
        Import(MidiFileOf(1, 4,
                          {Track().Tempo(0, 500000).End(),
                           Track()
                               .On(0, 0, 60)
                               .On(2, 0, 60) // a second note of the key while the first sounds
                               .On(0, 1, 60) // the same key on another channel
                               .Off(2, 0, 60)
                               .Off(2, 0, 60)
                               .On(0, 1, 60, 0)
                               .End(),
                           Track().On(1, 0, 60).Off(2, 0, 60).On(0, 3, 50).End(3)}));
    ASSERT_TRUE(result.song);
    // The second note of chunk 1 overlaps its first and goes to the first spare track, 2; the
    // note of channel 1 overlaps both and goes to track 3.
    EXPECT_EQ(NotesOf(*result.song), (Notes{"t0 0-3 r67 i0", "t1 1-2 r67 i0", "t1 3-5 r77 i0",
                                            "t2 2-5 r67 i0", "t3 2-5 r67 i0"}));
    // Chunk 2's channel-3 note from tick 3 has no note-off, so it lasts to the chunk's end at tick
    // 6, covering steps 3 to 5.
    EXPECT_EQ(result.report.Unended, 1);
    EXPECT_EQ(result.report.Tracks, 4);
}

// --- Tempo

struct TempoCase {
    const char* name;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> tempos; // absolute tick, microseconds
    // The tick at which the only note starts.
    std::uint32_t firstNote;
    // The tempo expected in both the song and the report.
    int bpm;
    // The expected count of tempo changes after the first note; a repeat of the tempo in force
    // does not count.
    int changes;
};

class ImportTempo : public testing::TestWithParam<TempoCase> {};

// The tempo is 60,000,000 over the microseconds in force at the first note's tick, rounded and
// held between 20 and 300 BPM. A Set Tempo at that very tick counts, 120 holds when none came
// first, and a value of 0 gives 300.
TEST_P(ImportTempo, TheTempoInForceAtTheFirstNote) {
    const TempoCase& c = GetParam();
    Track conductor;
    std::uint32_t tick = 0;
    for (const auto& [at, micros] : c.tempos) {
        // Tempo takes a delta from the previous event, so the cases' absolute ticks are turned
        // into differences.
        conductor.Tempo(at - tick, micros);
        tick = at;
    }
    const MidiImportResult result = Import(
        MidiFileOf(1, 96, {conductor.End(), Track().On(c.firstNote, 0, 60).Off(24, 0, 60).End()}));
    ASSERT_TRUE(result.song);
    EXPECT_EQ(result.song->Tempo, c.bpm);
    EXPECT_EQ(result.report.Tempo, c.bpm);
    EXPECT_EQ(result.report.TempoChanges, c.changes);
    EXPECT_EQ(NotesOf(*result.song).size(), 1u) << "tempo changes do not move notes";
}

// RoundedUp: 60,000,000 / 133 + 1 is 451,128 microseconds, or 132.9996 BPM, which rounds to 133
// where dropping the fraction would give 132. LaterChangesAreCounted: 100 BPM at the note, then
// 150 at tick 96, the same 150 at 192 and 100 at 288, make two changes.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImportTempo,
    testing::Values(TempoCase{"None", {}, 0, 120, 0}, TempoCase{"At120", {{0, 500000}}, 0, 120, 0},
                    TempoCase{"Rounded", {{0, 618556}}, 0, 97, 0},
                    TempoCase{"RoundedUp", {{0, 60'000'000 / 133 + 1}}, 0, 133, 0},
                    TempoCase{"ClampedTo300", {{0, 100000}}, 0, 300, 0},
                    TempoCase{"ClampedTo20", {{0, 6'000'000}}, 0, 20, 0},
                    TempoCase{"Zero", {{0, 0}}, 0, 300, 0},
                    TempoCase{"BeforeALaterFirstNote", {{48, 600000}}, 96, 100, 0},
                    TempoCase{"AtTheFirstNotesTick", {{96, 600000}}, 96, 100, 0},
                    TempoCase{"OnlyAfterTheFirstNote", {{97, 600000}}, 96, 120, 1},
                    TempoCase{"LaterChangesAreCounted",
                              {{0, 600000}, {96, 400000}, {192, 400000}, {288, 600000}},
                              0,
                              100,
                              2},
                    TempoCase{"TheLastOfTwoAtTheStart", {{0, 600000}, {0, 400000}}, 0, 150, 0},
                    // 120 BPM, then 111 BPM, both before the first note.
                    TempoCase{"TheLastBeforeTheFirstNote", {{0, 500000}, {48, 540541}}, 96, 111, 0},
                    TempoCase{"ARepeatIsNoChange", {{0, 500000}, {384, 500000}}, 0, 120, 0}),
    [](const auto& param) { return std::string(param.param.name); });

// --- Instruments

TEST(MidiImportTest, ANoteTakesItsChannelsProgramAtItsStart) {
    // Chunk 0 holds no notes and is the conductor, yet its program changes still reach channels 2
    // and 3 of chunk 1.
    const MidiImportResult result = Import(MidiFileOf(1, 4,
                                                      {Track()
                                                           .Program(0, 2, 33) // for chunk 1 too
                                                           .Program(3, 3, 50) // at 3's note-on
                                                           .End(),
                                                       Track()
                                                           .On(0, 1, 60) // no program: 0
                                                           .Off(1, 1, 60)
                                                           .Controller(0, 1, 0, 5) // bank select
                                                           .Program(0, 1, 7)
                                                           .On(0, 1, 60)
                                                           .Program(0, 1, 9) // after the note-on
                                                           .Off(1, 1, 60)
                                                           .On(0, 1, 60)
                                                           .Off(1, 1, 60)
                                                           .On(0, 2, 40)
                                                           .On(0, 3, 41)
                                                           .Off(1, 2, 40)
                                                           .Off(0, 3, 41)
                                                           .End()}));
    ASSERT_TRUE(result.song);
    // The note at tick 1 takes program 7, set before it at that tick; program 9, set after it at
    // the same tick, first reaches the note at tick 2. Channel 3's note at tick 3 takes program 50
    // from chunk 0 at the same tick, since an earlier chunk's change comes first. That note
    // overlaps channel 2's note and goes to track 1.
    EXPECT_EQ(NotesOf(*result.song), (Notes{"t0 0-0 r67 i0", "t0 1-1 r67 i7", "t0 2-2 r67 i9",
                                            "t0 3-3 r87 i33", "t1 3-3 r86 i50"}));
    // Each track's instrument is that of its first note: 0 on track 0, 50 on track 1.
    EXPECT_EQ(result.song->TrackInst, (std::array<std::int16_t, TrackCount>{0, 50}));
    // The bank select is counted as a controller not kept.
    EXPECT_EQ(result.report.Controllers, 1);
}

TEST(MidiImportTest, Channel10NotesTakeThePercussionInstrumentOfTheirKey) {
    const MidiImportResult result = Import(MidiFileOf(0, 4,
                                                      {Track()
                                                           .Program(0, 9, 16) // not for drums
                                                           .On(0, 9, 34)
                                                           .On(0, 9, 35)
                                                           .Off(1, 9, 34)
                                                           .Off(0, 9, 35)
                                                           .On(0, 9, 81)
                                                           .On(0, 9, 82)
                                                           .Off(1, 9, 81)
                                                           .Off(0, 9, 82)
                                                           .End()}));
    ASSERT_TRUE(result.song);
    // Keys 35 and 81 have percussion sounds, instruments 128 and 174. Keys 34 and 82 have none and
    // are dropped, and program 16 changes nothing.
    EXPECT_EQ(NotesOf(*result.song), (Notes{"t0 0-0 r92 i128", "t0 1-1 r46 i174"}));
    EXPECT_EQ(result.song->TrackInst[0], 128);
    EXPECT_EQ(result.report.PercussionUnknown, 2);
    EXPECT_EQ(result.report.NotesImported, 2);
}

TEST(MidiImportTest, ATracksInstrumentIsThatOfItsFirstNote) {
    // Channel 1 comes first and takes track 1, channel 0 track 2; a leftover of each goes to
    // track 3, channel 1's first.
    const MidiImportResult result = Import(MidiFileOf(0, 4,
                                                      {Track()
                                                           .Program(0, 0, 11)
                                                           .Program(0, 1, 22)
                                                           .On(0, 1, 50)
                                                           .On(0, 1, 51)
                                                           .Off(3, 1, 50)
                                                           .Off(0, 1, 51)
                                                           .On(0, 0, 60)
                                                           .On(0, 0, 61)
                                                           .Off(1, 0, 60)
                                                           .Off(0, 0, 61)
                                                           .End()}));
    ASSERT_TRUE(result.song);
    EXPECT_EQ(NotesOf(*result.song),
              (Notes{"t0 0-2 r77 i22", "t1 3-3 r67 i11", "t2 0-2 r76 i22", "t2 3-3 r66 i11"}));
    // Track 2's instrument, 22, comes from its earliest note, not from the channel-0 note that
    // joins it at step 3.
    EXPECT_EQ(result.song->TrackInst, (std::array<std::int16_t, TrackCount>{22, 11, 22}));
}

// --- What is not kept

TEST(MidiImportTest, CountsWhatIsNotKept) {
    const MidiImportResult result = Import(MidiFileOf(1, 4,
                                                      {Track()
                                                           .On(0, 0, 60, 127)
                                                           .Raw(0, {0xA0, 60, 10})
                                                           .Raw(0, {0xD0, 10})
                                                           .Raw(0, {0xE0, 0, 64})
                                                           .Raw(0, {0xE0, 0, 65})
                                                           .Controller(0, 0, 7, 100)
                                                           .Controller(0, 0, 10, 64)
                                                           .Raw(0, {0xF0, 1, 0xF7})
                                                           .Off(1, 0, 60)
                                                           .End()}));
    // The volume and pan come after the note-on at the same tick, so they are not before the first
    // note and count as controllers not kept. 0xA0 and 0xD0 both count as aftertouch.
    ASSERT_TRUE(result.song);
    MidiImportReport expected;
    // A first chunk that holds notes is no conductor, so it is the only part and owns track 0.
    expected.NotesRead = expected.NotesImported = expected.Tracks = 1;
    expected.Aftertouch = 2;
    expected.PitchBends = 2;
    expected.Controllers = 2;
    expected.SystemExclusive = 1;
    expected.SongSteps = 1;
    MidiPartReport part;
    // With no track name, a part is named after its first note's channel, counted from 1.
    part.Name = "Channel 1";
    part.Track = 0;
    part.Notes = part.Kept = 1;
    expected.Parts = {part};
    EXPECT_EQ(result.report, expected);
}

// --- Velocities and the mix

TEST(MidiImportTest, EveryCellOfANoteTakesItsVelocity) {
    const MidiImportResult result = Import(MidiFileOf(
        0, 4, {Track().On(0, 0, 60, 40).Off(2, 0, 60).On(0, 0, 62, 127).Off(1, 0, 62).End()}));
    ASSERT_TRUE(result.song);
    const auto& velocities = result.song->VelGrid[0];
    // Steps 0 and 1 carry the first note's 40, step 2 the second note's 127, and step 3, with no
    // note, the default.
    EXPECT_EQ((std::vector<int>(velocities.begin(), velocities.begin() + 4)),
              (std::vector<int>{40, 40, 127, DefaultVelocity}));
    // Every tick is on a step and nothing is dropped, so the report is a single line.
    EXPECT_EQ(ReportText(result.report), "Imported 2 of 2 notes on 1 track at 120 BPM.");
}

TEST(MidiImportTest, APartsFirstVolumeAndPanBeforeItsFirstNoteBecomeItsTracksMix) {
    // Chunk 0, without notes, is the conductor. Each part takes the first volume and first pan of
    // its first note's channel from any chunk, if they come before that note on the timeline.
    const MidiImportResult result =
        Import(MidiFileOf(1, 4,
                          {Track().Controller(0, 1, 7, 70).End(), // the conductor, for chunk 2
                           Track()
                               .Controller(0, 0, 7, 90)
                               .Controller(0, 0, 7, 95) // not the first
                               .Controller(0, 0, 10, 20)
                               .Controller(0, 1, 10, 0) // another channel's
                               .On(0, 0, 60)
                               .Controller(0, 0, 10, 30) // after the first note
                               .Off(1, 0, 60)
                               .End(),
                           Track().On(0, 1, 60).Off(1, 1, 60).End(),
                           Track().On(0, 2, 60).Controller(0, 2, 7, 1).Off(1, 2, 60).End()}));
    ASSERT_TRUE(result.song);
    const SongMix& mix = result.song->Mix;
    EXPECT_EQ(mix[0], (TrackMix{90, 20, false, false}));
    // Chunk 2's part, on channel 1, takes volume 70 from the conductor and pan 0 from chunk 1,
    // both before its note at tick 0 in file order.
    EXPECT_EQ(mix[1], (TrackMix{70, 0, false, false}));
    // Chunk 3's volume comes after its note at the same tick, so its track keeps the default mix.
    EXPECT_EQ(mix[2], TrackMix{});
    EXPECT_EQ(result.report.ControllersKept, 4);
    // Kept are 90, 20, 70 and 0. Not kept are the second volume 95, the pan 30 after the note, and
    // chunk 3's volume.
    EXPECT_EQ(result.report.Controllers, 3);
}

// --- The report

TEST(MidiImportTest, TheReportSaysWhatChangedInNumbers) {
    MidiImportReport report;
    report.NotesRead = 1250;
    report.NotesImported = 1204;
    report.Tracks = 6;
    report.Tempo = 96;
    report.MovedToGrid = 37;
    report.BeyondLastStep = 40;
    report.NoFreeTrack = 6;
    report.TempoChanges = 3;
    report.ControllersKept = 4;
    report.Controllers = 212;
    // At 96 BPM the board ends after 1001 × 15 / 96 = 156.4 seconds, which reads 2:36. Counts of
    // zero leave out their lines and parts.
    EXPECT_EQ(ReportText(report), "Imported 1,204 of 1,250 notes on 6 tracks at 96 BPM.\n"
                                  "Moved to the step grid: 37 notes.\n"
                                  "Kept as track volume and pan: 4 controller events.\n"
                                  "Left out: 40 notes after 2:36, the end of the board.\n"
                                  "Dropped: 6 notes for lack of a free track.\n"
                                  "Not kept: 3 tempo changes, 212 controller events.");
    EXPECT_TRUE(ReportsAChange(report));

    MidiImportReport ones;
    ones.NotesRead = ones.NotesImported = ones.Tracks = 1;
    ones.CutAtLastStep = ones.Unended = ones.PercussionUnknown = ones.ControllersKept = 1;
    ones.PitchBends = ones.Aftertouch = ones.SystemExclusive = ones.TempoChanges = 1;
    ones.StraySystemBytes = 1;
    ones.Clipped[6] = 1;
    // Counts of one take the singular, and a count over a thousand is grouped by commas.
    ones.Controllers = 1'234'567;
    // Clipped[6] reads as pitch bend values. With Tempo left at its default of 120 BPM, the board
    // ends at 2:05.
    EXPECT_EQ(ReportText(ones),
              "Imported 1 of 1 note on 1 track at 120 BPM.\n"
              "Cut at 2:05, the end of the board: 1 note.\n"
              "Held to the end of their track for want of a note-off: 1 note.\n"
              "Kept as track volume and pan: 1 controller event.\n"
              "Dropped: 1 note on channel 10 without a percussion sound.\n"
              "Skipped: 1 stray system byte.\n"
              "Clipped: 1 pitch bend value above 127.\n"
              "Not kept: 1 tempo change, 1,234,567 controller events, 1 pitch bend, 1 aftertouch "
              "event, 1 system exclusive message.");

    MidiImportReport nothingChanged;
    nothingChanged.NotesRead = nothingChanged.NotesImported = 12;
    nothingChanged.Tracks = 3;
    EXPECT_EQ(ReportText(nothingChanged), "Imported 12 of 12 notes on 3 tracks at 120 BPM.");
    // A report of one line tells of no change.
    EXPECT_FALSE(ReportsAChange(nothingChanged));
    // An empty report still has its one line, with plural zeros.
    EXPECT_EQ(ReportText(MidiImportReport{}), "Imported 0 of 0 notes on 0 tracks at 120 BPM.");
}

// A part with its name, its own track (-1: none), and its counts of notes and of those kept.
MidiPartReport Part(const char* name, int track, int notes, int kept) {
    MidiPartReport part;
    part.Name = name;
    part.Track = track;
    part.Notes = notes;
    part.Kept = kept;
    return part;
}

// After the totals, one line for each part that lost notes or went partly to other tracks, with
// the reasons; times where a musician thinks in time.
TEST(MidiImportTest, TheReportNamesThePartsThatLostNotesOrMoved) {
    MidiImportReport report;
    report.NotesRead = 700;
    report.NotesImported = 270;
    report.Tracks = 3;
    report.FromBar = 5;
    report.BeforeStart = 15;
    report.BeyondLastStep = 0;
    report.NoFreeTrack = 415;
    report.StraySystemBytes = 3;
    // Counts at indices 1, 3 and 4: note values, controller values and program numbers.
    report.Clipped = {0, 2, 0, 7, 1, 0, 0};
    MidiPartReport piano = Part("Piano", 2, 515, 100);
    piano.NoFreeTrack = 415;
    MidiPartReport bass = Part("Bass", 0, 120, 105);
    bass.KeptElsewhere = 20;
    bass.OtherTracks = 0b1100'0000;
    bass.BeforeStart = 15;
    MidiPartReport harp = Part("Channel 4", -1, 60, 60);
    harp.KeptElsewhere = 60;
    harp.OtherTracks = 0b0010'0110;
    MidiPartReport drums = Part("Drums", 1, 5, 5);
    drums.KeptElsewhere = 1;
    drums.OtherTracks = 0b0000'1000;
    // Strings, 0 of 0, and Flute, 9 of 9, lost nothing and kept everything on their own tracks, so
    // neither gets a line.
    report.Parts = {piano, bass, Part("Strings", 3, 0, 0), harp, Part("Flute", 4, 9, 9), drums};
    // Bass's mask 0b1100'0000 names tracks 7 and 8, Channel 4's 0b0010'0110 names tracks 2, 3 and
    // 6, and Drums' bit 3 names track 4. The zero BeyondLastStep leaves no "after" part in the
    // Left out line.
    EXPECT_EQ(ReportText(report),
              "Imported 270 of 700 notes on 3 tracks at 120 BPM from bar 5.\n"
              "Left out: 15 notes before bar 5.\n"
              "Dropped: 415 notes for lack of a free track.\n"
              "Skipped: 3 stray system bytes.\n"
              "Clipped: 2 note values, 7 controller values, 1 program number above 127.\n"
              "By part:\n"
              "Piano (track 3): 100 of 515 notes; 415 had no free track.\n"
              "Bass (track 1): 105 of 120 notes, 20 of them on tracks 7 and 8; 15 came before bar "
              "5.\n"
              "Channel 4 (no track of its own): 60 of 60 notes, on tracks 2, 3 and 6.\n"
              "Drums (track 2): 5 of 5 notes, 1 of them on track 4.");
    // A short list stays in the message; a long one goes to its details.
    EXPECT_EQ(ReportForWindow(report).Text, ReportText(report));
    // Four part lines are within the six shown at once, so nothing goes to the details.
    EXPECT_EQ(ReportForWindow(report).Detail, "");
    MidiPartReport late = Part("Late", -1, 10, 0);
    late.AfterBoard = 6;
    late.PercussionUnknown = 4;
    // Three more parts make seven lines, one past the six the message shows.
    report.Parts.insert(report.Parts.end(), 3, late);
    const ReportPages pages = ReportForWindow(report);
    EXPECT_EQ(pages.Text, "Imported 270 of 700 notes on 3 tracks at 120 BPM from bar 5.\n"
                          "Left out: 15 notes before bar 5.\n"
                          "Dropped: 415 notes for lack of a free track.\n"
                          "Skipped: 3 stray system bytes.\n"
                          "Clipped: 2 note values, 7 controller values, 1 program number above "
                          "127.\n"
                          "By part: 7 parts lost notes or went to other tracks; the details list "
                          "them.");
    EXPECT_TRUE(pages.Detail.starts_with("Piano (track 3): 100 of 515 notes; 415 had no free "
                                         "track.\nBass (track 1)"))
        << pages.Detail;
    // The details keep each line's newline except the last one. Late's report has no tempo set, so
    // the board ends at 2:05.
    EXPECT_TRUE(pages.Detail.ends_with("Late (no track of its own): 0 of 10 notes; 6 came after "
                                       "2:05, 4 had no percussion sound."))
        << pages.Detail;
}

TEST(MidiImportTest, TimesInMinutesAndSeconds) {
    EXPECT_EQ(ClockTime(0), "0:00");
    // Halves round up: 59.4 seconds is 0:59, and 59.5 is 1:00.
    EXPECT_EQ(ClockTime(59.4), "0:59");
    EXPECT_EQ(ClockTime(59.5), "1:00");
    EXPECT_EQ(ClockTime(125.125), "2:05");
    EXPECT_EQ(ClockTime(3600), "60:00");
    EXPECT_DOUBLE_EQ(BoardSeconds(120), 125.125); // 1,001 sixteenths
    MidiImportReport report;
    report.Tempo = 96;
    report.SongSteps = 1408; // 220 seconds at 96 BPM
    // The song's 220 seconds read 3:40, and the board's 1001 × 15 / 96 = 156.4 seconds read 2:36.
    EXPECT_EQ(LengthQuestion(report),
              "This song is 3:40 long; the board holds 2:36 of it at 96 BPM.");
}

TEST(MidiImportTest, AnUnreadableFileIsRefusedWithTheReadersReason) {
    // The import stops at reading the file: there is no song, and the error is the reader's own
    // message, here for a path that does not exist.
    const MidiImportResult result = ImportMidiFile("/nonexistent/song.mid");
    EXPECT_FALSE(result.song);
    EXPECT_EQ(result.error, "No such file or directory");
}

} // namespace
} // namespace tolvane
