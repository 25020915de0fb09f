/*
 * Tests the project reader and writer by building files line by line from EmptySongLines, or songs
 * in code, and sending them through FormatProject, ParseProject, SaveProject and LoadProject.
 * Results are compared with golden files, expected songs, repair counts and the words of refusal
 * reasons. Round trips check that every song FormatProject writes reads back unchanged and
 * unrepaired. Damaged and out-of-range inputs check where the reader refuses and where it makes
 * values safe. Disk cases use a ScratchFolder and also check that pipes and devices are answered
 * without waiting.
 */
#include "files/project_file.h"

#include "files/midi_reader.h"

#include "test_support/scratch_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include <random>
#include <vector>

namespace tolvane {
namespace {

// Differs from the 120 of EmptySongLines and from every tempo line the cases write, so a song at
// 95 shows that the file gave no tempo.
constexpr int CurrentTempo = 95; // the tempo on screen, kept by files without a tempo line

// The lines of an empty song at tempo 120, which the cases below change line by line.
std::vector<std::string> EmptySongLines() {
    // Index 2t is the note line of track t and 2t+1 its instrument line; index 16 is the tempo
    // line and 17 the track instruments, so cases change lines[k] for file line k+1.
    std::vector<std::string> lines;
    for (int t = 0; t < TrackCount; ++t) {
        // One empty cell and one instrument 0, as FormatProject writes an empty track: its last
        // step stays 0, so each line holds one value.
        lines.push_back("-1");
        lines.push_back("0");
    }
    lines.push_back(" 120 ");
    lines.push_back("0,0,0,0,0,0,0,0");
    return lines;
}

// Every line gets `end`, the last one included; cases that need a file without its last line end
// cut the last two bytes off.
std::string Join(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
    std::string text;
    for (const std::string& line : lines) {
        text += line + end;
    }
    return text;
}

// Repeat("-1", 3) gives "-1,-1,-1"; a count of 0 gives an empty line.
std::string Repeat(const std::string& field, int count) {
    std::string line;
    for (int i = 0; i < count; ++i) {
        line += (i > 0 ? "," : "") + field;
    }
    return line;
}

// A start in row 67 at step 0 held by continuations 1067 at steps 1 to 3, all with instrument 0;
// the golden file of the same name holds its bytes.
Song OneNoteSong() {
    Song song;
    song.NoteGrid[0][0] = 67;
    for (int s = 1; s <= 3; ++s) {
        song.NoteGrid[0][s] = 1067;
    }
    return song;
}

// Well-formed songs: notes of random rows, lengths and instruments, touching or apart, some
// reaching step 1000.
Song RandomSong(std::mt19937& random) {
    // Both ends are included, as uniform_int_distribution takes them.
    auto pick = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    Song song;
    for (int t = 0; t < TrackCount; ++t) {
        // A density of 0 leaves the track empty: the loop below never runs.
        const int density = pick(0, 3);
        int s = pick(0, 40);
        while (density > 0 && s < StepCount) {
            const int row = pick(0, RowCount - 1);
            const auto instrument = static_cast<Cell>(pick(0, InstrumentCount - 1));
            // The length is cut so that the last step of a note is at most StepCount - 1.
            const int length = std::min(pick(1, 30), StepCount - s);
            for (int k = 0; k < length; ++k) {
                // Only the first step of a note is a start; the rest continue the same row, which
                // keeps every cell within the encoding.
                song.NoteGrid[t][s + k] = k == 0 ? StartCell(row) : ContinuationCell(row);
                song.InstGrid[t][s + k] = instrument;
            }
            // Half of the notes touch the next one; the others leave a gap of 1 to 200 / density
            // steps, and density is at least 1 inside the loop.
            s += length + (pick(0, 1) == 0 ? 0 : pick(1, 200 / density));
        }
        song.TrackInst[t] = static_cast<std::int16_t>(pick(0, InstrumentCount - 1));
    }
    // A tempo within MinTempo..MaxTempo, so reading it back reports no repair.
    song.Tempo = static_cast<std::int16_t>(pick(MinTempo, MaxTempo));
    return song;
}

// 16 grid lines of "-1\r\n" and "0\r\n" are 8 × 7 = 56 bytes, a three-digit tempo line " 120 \r\n"
// is 7 and eight zeros with commas and CR LF are 17: 56 + 7 + 17 = 80, with no extension line.
TEST(ProjectFileTest, EmptySongIsTheEightyByteGolden) {
    const std::string text = FormatProject(Song{});
    EXPECT_EQ(text.size(), 80u);
    EXPECT_EQ(text, Golden("empty-song.mia"));
}

TEST(ProjectFileTest, OneNoteSongIsTheWorkedExample) {
    EXPECT_EQ(FormatProject(OneNoteSong()), Golden("one-note-track0-row67-steps0-3.mia"));
}

// Volume and pan of two tracks, a muted track and notes at velocities of their own: the 18 lines
// and the extension lines after them, read and written back byte for byte.
TEST(ProjectFileTest, AMixedSongIsTheGolden) {
    // Reading then writing must give the same bytes, so extension lines for mix and velocities
    // survive a load and a save unchanged.
    const std::string golden = Golden("mixed-song.mia");
    const LoadResult loaded = ParseProject(golden, DefaultTempo);
    ASSERT_TRUE(loaded.song) << loaded.error;
    EXPECT_FALSE(loaded.repairs.Any());
    const Song& song = *loaded.song;
    EXPECT_EQ(song.Mix[0], (TrackMix{90, 20, false, false}));
    EXPECT_EQ(song.Mix[2], (TrackMix{100, 64, true, false}));
    EXPECT_EQ(song.VelGrid[0][5], 80);
    // Step 5 keeps a velocity of its own; step 9 expects DefaultVelocity.
    EXPECT_EQ(song.VelGrid[0][9], DefaultVelocity);
    EXPECT_EQ(FormatProject(song), golden);
}

TEST(ProjectFileTest, LineLengthFollowsTheLastNoteCell) {
    Song song;
    song.NoteGrid[1][0] = 5; // a note only at step 0: one value per line
    song.InstGrid[1][0] = 7;
    // The start at step 999 and its continuation at step 1000 make 1000 the last step, so both
    // lines of track 2 hold 1001 values.
    song.NoteGrid[2][999] = 10; // held through step 1000: 1001 values per line
    song.NoteGrid[2][1000] = 1010;
    // 174 is the highest instrument the header's range keeps, and tempo 20 its lowest, so neither
    // is repaired.
    song.TrackInst = {1, 2, 3, 4, 5, 6, 7, 174};
    song.Tempo = 20;
    const std::string text = FormatProject(song);
    const LoadResult back = ParseProject(text, CurrentTempo);
    ASSERT_TRUE(back.song) << back.error;
    EXPECT_EQ(*back.song, song);
    EXPECT_NE(text.find("\r\n5\r\n7\r\n"), std::string::npos);
    // CR LF on both sides makes the search match whole lines: 999 empty cells, then 10 and 1010,
    // then an instrument line of 1001 zeros.
    EXPECT_NE(text.find("\r\n" + Repeat("-1", 999) + ",10,1010\r\n" + Repeat("0", 1001) + "\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("\r\n 20 \r\n1,2,3,4,5,6,7,174\r\n"), std::string::npos);
}

TEST(ProjectFileTest, RandomSongsComeBackUnchanged) {
    // A fixed seed gives the same 200 songs on each run, so a failing song can be found again by
    // its index.
    std::mt19937 random(20240611);
    for (int i = 0; i < 200; ++i) {
        const Song song = RandomSong(random);
        const LoadResult back = ParseProject(FormatProject(song), CurrentTempo);
        ASSERT_TRUE(back.song) << back.error;
        EXPECT_TRUE(back.hadTempo);
        ASSERT_EQ(back.song->NoteGrid, song.NoteGrid) << "song " << i;
        ASSERT_EQ(back.song->InstGrid, song.InstGrid) << "song " << i;
        ASSERT_EQ(back.song->Tempo, song.Tempo) << "song " << i;
        ASSERT_EQ(back.song->TrackInst, song.TrackInst) << "song " << i;
        ASSERT_FALSE(back.repairs.Any()) << "song " << i;
    }
}

TEST(ProjectFileTest, SaveAndLoadThroughTheDisk) {
    ScratchFolder folder;
    Song song = OneNoteSong();
    song.Tempo = 133;
    song.TrackInst[4] = 140;
    ASSERT_TRUE(SaveProject(folder / "song.mia", song));
    const LoadResult back = LoadProject(folder / "song.mia", CurrentTempo);
    ASSERT_TRUE(back.song) << back.error;
    EXPECT_EQ(*back.song, song);
    // The folder holds only the saved file afterwards, so the write leaves nothing else behind.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"song.mia"});
}

TEST(ProjectFileTest, ValueReadingRules) {
    struct Case {
        const char* field;
        std::optional<std::int16_t> value;
    };
    // Leading spaces and tabs are skipped and text after the number is ignored; a field with no
    // digits reads 0. Halves round to even (2.5 to 2, 3.5 to 4, -2.5 to -2), anything above a half
    // rounds away from zero, and a result beyond 16 bits gives no value.
    const Case cases[] = {
        {"12", 12},
        {"  12", 12},
        {"\t7", 7},
        {"12abc", 12},
        {"-1", -1},
        {"+7", 7},
        {"007", 7},
        {"1 2", 1},
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {".", 0},
        {"2.5", 2},
        {"3.5", 4},
        {"0.5", 0},
        {"1.5", 2},
        {"-2.5", -2},
        {"-3.5", -4},
        {"2.50000", 2},
        {"2.500001", 3},
        {"2.4999", 2},
        {"12.9", 13},
        {".7", 1},
        {"-0.4", 0},
        {"32767", 32767},
        {"-32768", -32768},
        {"32767.4", 32767},
        {"32767.5", std::nullopt},
        {"32768", std::nullopt},
        {"-32769", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    // These rules are for one field alone; inside a file NotANumber refuses a field like "12abc"
    // before any value is read.
    for (const Case& c : cases) {
        EXPECT_EQ(ReadProjectValue(c.field), c.value) << '"' << c.field << '"';
    }
}

TEST(ProjectFileTest, FieldsInAFileFollowTheReadingRules) {
    std::vector<std::string> lines = EmptySongLines();
    // The trailing comma makes a fourth, empty field: four note values, with step 4 left empty.
    lines[0] = "  67,  1067,\t12 ,"; // spaces and tabs around, an empty field
    // 2.5 rounds to 2 and 3.5 to 4; -1 is outside the instrument range and becomes 0.
    lines[1] = "2.5,3.5, 1,-1";      // halves to even; -1 is no instrument and becomes 0
    lines[16] = "   140   ";
    // 4.5 rounds to even, giving 4 for track 1.
    lines[17] = " 3, 4.5,5,6,7,8,9,10";
    // LF-only line ends must read like CR LF.
    const LoadResult result = ParseProject(Join(lines, "\n"), CurrentTempo); // LF only
    ASSERT_TRUE(result.song) << result.error;
    const Song& song = *result.song;
    EXPECT_EQ(song.NoteGrid[0][0], 67);
    EXPECT_EQ(song.NoteGrid[0][1], 1067);
    EXPECT_EQ(song.NoteGrid[0][2], 12);
    EXPECT_EQ(song.NoteGrid[0][3], 0); // an empty field reads 0: a start in row 0
    EXPECT_EQ(song.NoteGrid[0][4], EmptyCell);
    EXPECT_EQ(song.InstGrid[0][0], 2);
    EXPECT_EQ(song.InstGrid[0][1], 4);
    EXPECT_EQ(song.InstGrid[0][2], 1);
    EXPECT_EQ(song.InstGrid[0][3], 0);
    EXPECT_EQ(song.Tempo, 140);
    EXPECT_EQ(song.TrackInst, (std::array<std::int16_t, TrackCount>{3, 4, 5, 6, 7, 8, 9, 10}));
}

// A byte order mark before the first value is skipped; what follows the project's 18 lines is
// never looked at, however much there is.
TEST(ProjectFileTest, AByteOrderMarkAndWhatFollowsTheLastLineAreIgnored) {
    const std::string golden = Golden("one-note-track0-row67-steps0-3.mia");
    // ParseProject takes the text directly, so the 1 MiB cap of LoadProject does not apply; 4 MiB
    // of line ends pass NotText, and only the first FirstExtensionLine + MaxExtensionLines lines
    // are split off.
    for (const std::string& text :
         {"\xEF\xBB\xBF" + golden, golden + std::string(4u << 20, '\n') + "not, a, project"}) {
        const LoadResult result = ParseProject(text, CurrentTempo);
        ASSERT_TRUE(result.song) << result.error;
        EXPECT_EQ(*result.song, OneNoteSong());
    }
}

// A file of more than 1 MiB is refused before it is read.
TEST(ProjectFileTest, AFileOverOneMebibyteIsRefused) {
    ScratchFolder folder;
    WriteBytes(folder / "big.mia",
               Golden("one-note-track0-row67-steps0-3.mia") + std::string((1u << 20) + 1, '\n'));
    const LoadResult result = LoadProject(folder / "big.mia", CurrentTempo);
    EXPECT_FALSE(result.song);
    EXPECT_NE(result.error.find("larger than any project"), std::string::npos) << result.error;
}

TEST(ProjectFileTest, LineEndingsAndTheLastLineEnd) {
    const std::string crlf = Golden("one-note-track0-row67-steps0-3.mia");
    std::string lf = crlf;
    std::erase(lf, '\r');
    // The golden ends in CR LF, so dropping two bytes leaves the last line without its line end,
    // which SplitLines still counts.
    const std::string noFinalEnd = crlf.substr(0, crlf.size() - 2);
    for (const std::string& text : {crlf, lf, noFinalEnd}) {
        const LoadResult result = ParseProject(text, CurrentTempo);
        ASSERT_TRUE(result.song) << result.error;
        EXPECT_EQ(*result.song, OneNoteSong());
        EXPECT_TRUE(result.hadTempo);
    }
}

TEST(ProjectFileTest, ShorterFilesTakeTempoAndInstrumentsFromWhatIsThere) {
    std::vector<std::string> lines = EmptySongLines();
    lines[2] = "60,1060";
    lines[3] = "40,40";
    // Track 2 has nothing at step 0, so its track instrument falls back to 0 even though 61
    // follows at step 1.
    lines[4] = "-1,61"; // step 0 empty: instrument 0
    lines[5] = "0,131";
    lines[16] = " 200 ";
    lines[17] = "1,2,3,4,5,6,7,8";

    struct Case {
        const char* what;
        std::size_t lineCount;
        std::string end; // after the last line
        int tempo;
        bool hadTempo;
        std::array<std::int16_t, TrackCount> instruments;
    };
    const std::array<std::int16_t, TrackCount> fromStepZero{0, 40, 0, 0, 0, 0, 0, 0};
    const Case cases[] = {
        {"16 lines", 16, "\r\n", CurrentTempo, false, fromStepZero},
        {"16 lines and blank lines", 16, "\r\n\r\n  \r\n", CurrentTempo, false, fromStepZero},
        {"17 lines", 17, "\r\n", 200, true, fromStepZero},
        {"17 lines without the last line end", 17, "", 200, true, fromStepZero},
        {"18 lines", 18, "\r\n", 200, true, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> head(lines.begin(),
                                            lines.begin() + static_cast<long>(c.lineCount));
        std::string text = Join(head);
        // Join ended the last line with CR LF; it is replaced by the case's own ending.
        text = text.substr(0, text.size() - 2) + c.end;
        const LoadResult result = ParseProject(text, CurrentTempo);
        ASSERT_TRUE(result.song) << c.what << ": " << result.error;
        EXPECT_EQ(result.song->Tempo, c.tempo) << c.what;
        EXPECT_EQ(result.hadTempo, c.hadTempo) << c.what;
        EXPECT_EQ(result.song->TrackInst, c.instruments) << c.what;
        // Each case must still read the grid: the continuation 1060 at track 1, step 1.
        EXPECT_EQ(result.song->NoteGrid[1][1], 1060) << c.what;
    }
}

TEST(ProjectFileTest, ShortLinesLeaveTheRestEmpty) {
    std::vector<std::string> lines = EmptySongLines();
    lines[0] = "67,1067,1067";
    // Steps 1 and 2 get no instrument value and keep 0.
    lines[1] = "5"; // fewer instrument values than note values
    lines[2] = "70";
    // Step 2 has no note value, yet its instrument 8 lies within the range and is kept beside the
    // empty cell.
    lines[3] = "6,7,8"; // more instrument values than note values: stored as read
    // An empty line yields no field, so track 2 keeps empty cells and instrument 0 at every step.
    lines[4] = "";      // an empty line has no field
    lines[5] = "";
    const LoadResult result = ParseProject(Join(lines), CurrentTempo);
    ASSERT_TRUE(result.song) << result.error;
    const Song& song = *result.song;
    EXPECT_EQ(song.InstGrid[0][0], 5);
    EXPECT_EQ(song.InstGrid[0][1], 0);
    EXPECT_EQ(song.InstGrid[0][2], 0);
    EXPECT_EQ(song.NoteGrid[1][1], EmptyCell);
    EXPECT_EQ(song.InstGrid[1][2], 8);
    EXPECT_EQ(song.NoteGrid[2][0], EmptyCell);
    EXPECT_EQ(song.InstGrid[2][0], 0);
}

TEST(ProjectFileTest, DamagedFilesAreRefusedWithAReason) {
    struct Case {
        const char* what;
        std::string text;
        const char* reasonPart;
    };
    // Each case changes one line of the empty song and leaves the other 17 as they are.
    const auto changed = [](int line, const std::string& text) {
        std::vector<std::string> lines = EmptySongLines();
        lines[static_cast<std::size_t>(line)] = text;
        return Join(lines);
    };
    const std::vector<std::string> all = EmptySongLines();
    // Text and number checks run before the line count, so prose is refused for its first word,
    // not for having 16 lines, and an empty file reaches the count with 0 lines. A field such as
    // "12abc" or a tempo "fast" is refused in a file though ReadProjectValue alone would read it.
    // Values are counted by commas, so a trailing comma after 1001 values makes 1002. Values
    // beyond 16 bits, "32767.5" rounded up included, are refused rather than clamped.
    const Case cases[] = {
        {"no bytes", "", "0 lines"},
        {"one line", "-1\r\n", "the file has 1 line;"},
        {"fifteen lines", Join({all.begin(), all.begin() + 15}), "15 lines"},
        {"a picture", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "byte 6 is not text"},
        {"trailing letters", changed(0, "67,12abc"), "line 1, value 2 \"12abc\" is not a number"},
        {"a word for the tempo", changed(16, "fast"), "line 17, value 1 \"fast\" is not a number"},
        {"two decimal points", changed(2, "1.2.3"), "is not a number"},
        {"a sign alone", changed(2, "-"), "is not a number"},
        {"a NUL byte", changed(4, std::string("0\0", 2)), "is not text"},
        {"sixteen lines of prose", Join(std::vector<std::string>(16, "Hello, world")),
         "\"Hello\" is not a number"},
        {"a note line of 1002 values", changed(0, Repeat("-1", 1002)), "line 1 holds 1002"},
        {"an instrument line of 1002 values", changed(5, Repeat("0", 1002)), "line 6 holds 1002"},
        {"1001 values and a trailing comma", changed(2, Repeat("-1", 1001) + ","), "line 3 holds"},
        {"a cell beyond 16 bits", changed(6, "67,32768"), "line 7, value 2 \"32768\""},
        {"a negative cell beyond 16 bits", changed(14, "-40000"), "line 15"},
        {"an instrument beyond 16 bits", changed(3, "99999"), "line 4"},
        {"a fraction rounding beyond 16 bits", changed(3, "32767.5"), "line 4"},
        {"a tempo beyond 16 bits", changed(16, " 120000 "), "line 17"},
        {"a track instrument beyond 16 bits", changed(17, "0,0,0,70000"), "line 18, value 4"},
    };
    for (const Case& c : cases) {
        const LoadResult result = ParseProject(c.text, CurrentTempo);
        EXPECT_FALSE(result.song) << c.what;
        EXPECT_NE(result.error.find(c.reasonPart), std::string::npos)
            << c.what << ": " << result.error;
    }
}

TEST(ProjectFileTest, ValuesOutsideTheEncodingAreMadeSafe) {
    std::vector<std::string> lines = EmptySongLines();
    // 500, -5, 1128, 128 and 999 lie outside the encoding: five cells become empty with instrument
    // 0. -1 stays empty, 0 and 127 are starts, and 1000 and 1127 continuations of rows 0 and 127.
    lines[0] = "500,-5,1128,128,999,-1,0,127,1000,1127";
    // The first five instruments go with the cleared cells and are not counted again; 175 and -1
    // beside kept cells are the two instrument repairs, while 174 and 3 stay.
    lines[1] = "9,9,9,9,9,9,175,-1,174,3";
    lines[2] = "1067,1067,-1,1060"; // continuations with nothing struck are kept as they are
    lines[3] = "4,4,0,4";
    lines[16] = " 10 ";
    // 200 and -3 become 0 and are counted; 174 stays, and the ninth value is never read because
    // the line is split into TrackCount fields.
    lines[17] = "200,-3,174,0,0,0,0,0,99"; // a ninth value is ignored
    Song expected;
    const Cell cells[] = {-1, -1, -1, -1, -1, -1, 0, 127, 1000, 1127};
    const Cell instruments[] = {0, 0, 0, 0, 0, 9, 0, 0, 174, 3};
    for (int s = 0; s < 10; ++s) {
        expected.NoteGrid[0][s] = cells[s];
        expected.InstGrid[0][s] = instruments[s];
    }
    expected.NoteGrid[1][0] = 1067;
    expected.NoteGrid[1][1] = 1067;
    expected.NoteGrid[1][3] = 1060;
    expected.InstGrid[1] = {4, 4, 0, 4};
    // The tempo 10 lies below the range and becomes MinTempo; tempoRead keeps the 10.
    expected.Tempo = MinTempo;
    expected.TrackInst = {0, 0, 174, 0, 0, 0, 0, 0};
    const LoadResult result = ParseProject(Join(lines), CurrentTempo);
    ASSERT_TRUE(result.song) << result.error;
    EXPECT_EQ(*result.song, expected);
    // Reported: five cells outside the encoding, two instruments beside kept cells, two track
    // instruments and the tempo.
    EXPECT_EQ(result.repairs.noteCells, 5);
    EXPECT_EQ(result.repairs.instrumentCells, 2);
    EXPECT_EQ(result.repairs.trackInstruments, 2);
    EXPECT_EQ(result.repairs.tempoRead, 10);
    EXPECT_EQ(result.repairs.tempoSet, MinTempo);

    struct TempoCase {
        const char* line;
        int tempo;
        std::optional<int> replaced; // the tempo read, when it was replaced
    };
    // Each case reuses the changed lines with a new tempo line. tempoRead is set only when
    // clamping changed the value: 301 becomes 300 and -5 becomes 20, reported; 19.5 rounds to 20
    // and 300.4 to 300 before the range is checked, so nothing is reported.
    for (const TempoCase& c : {TempoCase{" 301 ", 300, 301},
                               {"-5", 20, -5},
                               {"19.5", 20, std::nullopt},
                               {"300.4", 300, std::nullopt},
                               {" 20 ", 20, std::nullopt}}) {
        lines[16] = c.line;
        const LoadResult clamped = ParseProject(Join(lines), CurrentTempo);
        ASSERT_TRUE(clamped.song) << clamped.error;
        EXPECT_EQ(clamped.song->Tempo, c.tempo) << c.line;
        EXPECT_EQ(clamped.repairs.tempoRead, c.replaced) << c.line;
    }
}

TEST(ProjectFileTest, TheMessageNamesTheFileAndWhatWasReplaced) {
    const auto repairs = [](int notes, int instruments, int trackInstruments,
                            std::optional<int> tempo = std::nullopt, int tempoSet = 0) {
        LoadRepairs r;
        r.noteCells = notes;
        r.instrumentCells = instruments;
        r.trackInstruments = trackInstruments;
        r.tempoRead = tempo;
        r.tempoSet = tempoSet;
        return r;
    };
    struct Case {
        LoadRepairs repairs;
        const char* text;
    };
    // Cell and track instruments are summed into one count: 1 and 1 give "2 instruments". The
    // singular is used only for one kind with a total of 1, so "3 note cells and 1 instrument"
    // takes "were". With no repair the message is empty.
    const Case cases[] = {
        {repairs(0, 0, 0), ""},
        {repairs(3, 1, 0, 9999, 300),
         "Some values in \"/music/song.mia\" were replaced: 3 note cells and 1 instrument were out "
         "of range and have been cleared; the tempo 9999 was set to 300."},
        {repairs(1, 0, 0),
         "Some values in \"/music/song.mia\" were replaced: 1 note cell was out of range and has "
         "been cleared."},
        {repairs(0, 1, 1),
         "Some values in \"/music/song.mia\" were replaced: 2 instruments were out of range and "
         "have been cleared."},
        {repairs(0, 0, 0, 5, 20),
         "Some values in \"/music/song.mia\" were replaced: the tempo 5 was set to 20."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DescribeRepairs("/music/song.mia", c.repairs), c.text);
    }
}

TEST(ProjectFileTest, MissingLineEighteenValuesComeFromStepZero) {
    std::vector<std::string> lines = EmptySongLines();
    lines[7] = "33";  // track 3's step-0 instrument
    lines[11] = "44"; // track 5's
    lines[17] = "7,8";
    const LoadResult result = ParseProject(Join(lines), CurrentTempo);
    ASSERT_TRUE(result.song) << result.error;
    EXPECT_EQ(result.song->TrackInst,
              (std::array<std::int16_t, TrackCount>{7, 8, 0, 33, 0, 44, 0, 0}));
}

TEST(ProjectFileTest, UnreadableFilesAreRefusedWithTheSystemReason) {
    ScratchFolder folder;
    const LoadResult missing = LoadProject(folder / "none.mia", CurrentTempo);
    EXPECT_FALSE(missing.song);
    // The reason is the system's text for the error, expected word for word.
    EXPECT_EQ(missing.error, "No such file or directory");
    const LoadResult directory = LoadProject(folder.Path().string(), CurrentTempo);
    EXPECT_FALSE(directory.song);
    EXPECT_EQ(directory.error, "Is a directory");
}

// A pipe or a device named as a project or a MIDI file is refused at once: opening a pipe that no
// one writes to would wait for good.
TEST(ProjectFileTest, PipesAndDevicesAreRefusedAtOnce) {
    ScratchFolder folder;
    const std::string fifo = folder / "song.mia";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        // Each reader runs on a thread of its own, so one that waits on the pipe fails the test
        // after 10 seconds instead of stopping it.
        auto project =
            std::async(std::launch::async, [&] { return LoadProject(path, CurrentTempo); });
        auto midi = std::async(std::launch::async, [&] { return ReadMidiFile(path); });
        const bool answered =
            project.wait_for(std::chrono::seconds(10)) == std::future_status::ready &&
            midi.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        if (!answered) {
            // Let the waiting reader go before failing.
            const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            ::close(writer);
        }
        ASSERT_TRUE(answered) << "a reader waited on the pipe";
        const LoadResult loaded = project.get();
        EXPECT_FALSE(loaded.song);
        // The pipe and the /dev/null device get the same reason from both readers.
        EXPECT_EQ(loaded.error, "it is not a regular file (a device or a pipe)");
        EXPECT_EQ(midi.get().error, "it is not a regular file (a device or a pipe)");
    }
}

TEST(ProjectFileTest, AFailedSaveKeepsTheOldFile) {
    ScratchFolder folder;
    const std::string old = Golden("empty-song.mia");
    WriteBytes(folder / "song.mia", old);
    std::filesystem::create_directory(folder / "folder.mia");
    // A folder in the place of the file makes the save fail with the system's reason.
    const WriteResult onFolder = SaveProject(folder / "folder.mia", OneNoteSong());
    EXPECT_FALSE(onFolder);
    EXPECT_EQ(onFolder.Error, "Is a directory");
    // A path that runs through a regular file fails as well; the old file's bytes must still be
    // there afterwards.
    const WriteResult underFile = SaveProject(folder / "song.mia/inner.mia", OneNoteSong());
    EXPECT_FALSE(underFile);
    EXPECT_EQ(underFile.Error, "Not a directory");
    EXPECT_EQ(ReadBytes(folder / "song.mia"), old);
}

} // namespace
} // namespace tolvane
