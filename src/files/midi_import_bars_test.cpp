// Bars counted by the file's time signatures, the import from a chosen bar, and the question the
// window asks before importing a song longer than the board.
#include "files/midi_import.h"

#include "test_support/imported_notes.h"
#include "test_support/scratch_folder.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using namespace testing_midi;

Bytes TimeSignature(int numerator, int denominatorPower) {
    return {static_cast<std::uint8_t>(numerator), static_cast<std::uint8_t>(denominatorPower), 24,
            8};
}

struct BarCase {
    const char* name;
    int division;
    std::vector<std::pair<std::uint32_t, Bytes>> signatures; // absolute tick, data
    int fromBar;
    std::uint32_t barStart; // its first tick
};

class ImportFromBar : public testing::TestWithParam<BarCase> {};

// Notes one tick before the bar and at its first tick: the first is left out (nearer to the step
// before), the second lands on step 0.
TEST_P(ImportFromBar, TheBarsFirstTickLandsOnStep0) {
    const BarCase& c = GetParam();
    Track conductor;
    std::uint32_t tick = 0;
    for (const auto& [at, data] : c.signatures) {
        conductor.Meta(at - tick, 0x58, data);
        tick = at;
    }
    const std::uint32_t step = static_cast<std::uint32_t>(c.division); // four steps a quarter
    const std::uint32_t early = c.barStart - step / 4 - 1;
    const MidiImportResult result =
        Import(MidiFileOf(1, c.division,
                          {conductor.End(), Track()
                                                .On(early, 0, 50)
                                                .Off(1, 0, 50)
                                                .On(c.barStart - early - 1, 0, 60)
                                                .Off(step, 0, 60)
                                                .End()}),
               {c.fromBar});
    ASSERT_TRUE(result.song);
    EXPECT_EQ(NotesOf(*result.song), Notes{"t0 0-3 r67 i0"});
    EXPECT_EQ(result.report.BeforeStart, 1);
    EXPECT_EQ(result.report.FromBar, c.fromBar);
    EXPECT_EQ(result.report.LastBar, c.fromBar);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImportFromBar,
    testing::Values(BarCase{"FourFourWithoutATimeSignature", 4, {}, 3, 32},
                    BarCase{"ThreeFour", 4, {{0, TimeSignature(3, 2)}}, 3, 24},
                    BarCase{"SixEight", 8, {{0, TimeSignature(6, 3)}}, 2, 24},
                    BarCase{"FourFourThenThreeFourAtBar2", 4, {{16, TimeSignature(3, 2)}}, 3, 28},
                    // A time signature in the middle of a bar starts a new bar.
                    BarCase{
                        "TwoFourInTheMiddleOfTheFirstBar", 4, {{8, TimeSignature(2, 2)}}, 3, 16},
                    BarCase{"OfTwoAtOneTickTheLastHolds",
                            4,
                            {{0, TimeSignature(2, 2)}, {0, TimeSignature(5, 2)}},
                            2,
                            20},
                    BarCase{"OneWithoutLengthIsIgnored", 4, {{0, TimeSignature(0, 2)}}, 2, 16},
                    // 7/16 at 12 ticks a quarter: 21 ticks a bar.
                    BarCase{"SevenSixteen", 12, {{0, TimeSignature(7, 4)}}, 4, 63}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(MidiImportBarsTest, ANoteHalfAStepBeforeTheBarIsNearerToItsFirstStep) {
    // 8 ticks a quarter, 2 a step: the bar 2 starts at tick 32.
    const MidiImportResult result = Import(
        MidiFileOf(0, 8, {Track().On(30, 0, 50).Off(1, 0, 50).On(0, 0, 60).Off(2, 0, 60).End()}),
        {2});
    ASSERT_TRUE(result.song);
    EXPECT_EQ(NotesOf(*result.song), Notes{"t0 0-0 r67 i0"});
    EXPECT_EQ(result.report.BeforeStart, 1);
    EXPECT_EQ(result.report.MovedToGrid, 1);
}

// From a later bar, the instruments, the tempo and the tracks are those of the notes imported.
TEST(MidiImportBarsTest, FromALaterBarTheProgramsAndTheTempoInForceThere) {
    const MidiImportResult result =
        Import(MidiFileOf(1, 4,
                          {Track().Tempo(0, 500000).Tempo(32, 600000).End(),
                           Track()
                               .Name("Lead")
                               .Program(0, 0, 10)
                               .On(0, 0, 60)
                               .Off(4, 0, 60)
                               .Program(4, 0, 20)
                               .On(24, 0, 62)
                               .Off(4, 0, 62)
                               .End(),
                           Track().Program(0, 1, 30).On(0, 1, 40).Off(2, 1, 40).End()}),
               {3});
    ASSERT_TRUE(result.song);
    // Bar 3 starts at tick 32: Lead's second note at tick 32 with the program set before it.
    EXPECT_EQ(NotesOf(*result.song), Notes{"t0 0-3 r65 i20"});
    EXPECT_EQ(result.song->Tempo, 100);
    EXPECT_EQ(result.report.TempoChanges, 0);
    EXPECT_EQ(ReportText(result.report), "Imported 1 of 3 notes on 1 track at 100 BPM from bar 3.\n"
                                         "Left out: 2 notes before bar 3.\n"
                                         "By part:\n"
                                         "Lead (track 1): 1 of 2 notes; 1 came before bar 3.\n"
                                         "Channel 2 (track 2): 0 of 1 note; 1 came before bar 3.");
}

TEST(MidiImportBarsTest, TheReportGivesTheSongsLengthAndItsLastBar) {
    // 3/4 at 96 BPM, 24 ticks a quarter: a note in bar 80 ending at 4:00.
    const std::uint32_t quarter = 24;
    const MidiImportResult result =
        Import(MidiFileOf(1, 24,
                          {Track().Tempo(0, 625000).Meta(0, 0x58, TimeSignature(3, 2)).End(),
                           Track()
                               .On(0, 0, 60)
                               .Off(quarter, 0, 60)
                               .On(79 * 3 * quarter - quarter, 0, 62)
                               .Off(384 * quarter - 79 * 3 * quarter, 0, 62)
                               .End()}));
    ASSERT_TRUE(result.song);
    EXPECT_EQ(result.report.LastBar, 80);
    EXPECT_EQ(result.report.SongSteps, 384 * 4);
    EXPECT_EQ(LengthQuestion(result.report),
              "This song is 4:00 long; the board holds 2:36 of it at 96 BPM.");
}

// The window's question comes only when the file holds notes after the end of the board imported
// from bar 1; its answer chooses the bar, or cancels.
TEST(MidiImportBarsTest, ImportingALongSongAsksForTheBarToStartFrom) {
    ScratchFolder folder;
    const Bytes shortSong = MidiFileOf(0, 4, {Track().On(0, 0, 60).Off(1000, 0, 60).End()});
    const Bytes longSong =
        MidiFileOf(0, 4, {Track().On(0, 0, 60).Off(1, 0, 60).On(1000, 0, 62).Off(1, 0, 62).End()});
    WriteBytes(folder / "short.mid", std::string(shortSong.begin(), shortSong.end()));
    WriteBytes(folder / "long.mid", std::string(longSong.begin(), longSong.end()));
    int asked = 0;
    std::optional<int> answer;
    const StartBarQuestion ask = [&](const MidiImportReport& fromBarOne) {
        ++asked;
        EXPECT_EQ(fromBarOne.BeyondLastStep, 1);
        EXPECT_EQ(fromBarOne.LastBar, 63);
        return answer;
    };
    EXPECT_EQ(ImportMidiFile(folder / "short.mid", ask).report.NotesImported, 1);
    EXPECT_EQ(asked, 0);

    const MidiImportResult cancelled = ImportMidiFile(folder / "long.mid", ask);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_FALSE(cancelled.song);
    EXPECT_EQ(cancelled.error, "");

    answer = 1;
    EXPECT_EQ(ImportMidiFile(folder / "long.mid", ask).report.BeyondLastStep, 1);
    answer = 2;
    const MidiImportResult fromBar2 = ImportMidiFile(folder / "long.mid", ask);
    ASSERT_TRUE(fromBar2.song);
    EXPECT_EQ(NotesOf(*fromBar2.song), Notes{"t0 985-985 r65 i0"});
    EXPECT_EQ(fromBar2.report.BeforeStart, 1);
    EXPECT_EQ(asked, 3);
}

} // namespace
} // namespace tolvane
