// The parts of a MIDI file and the tracks their notes go to: each part on its own track where it
// is free, the notes left over in the gaps, and what the report says of each part.
#include "files/midi_import.h"

#include "test_support/imported_notes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <tuple>

namespace tolvane {
namespace {

using namespace testing_midi;

// --- Parts

TEST(MidiImportLayoutTest, InAFileOfAtMostEightChunksEveryChunkKeepsItsTrack) {
    Track empty;
    empty.End();
    const MidiImportResult result =
        Import(MidiFileOf(1, 4,
                          {Track().Tempo(0, 500000).End(), Track().On(0, 5, 10).Off(1, 5, 10).End(),
                           empty, Track().On(0, 5, 20).Off(1, 5, 20).End()}));
    ASSERT_TRUE(result.song);
    // The empty chunk keeps track 2 all the same, as the program's own export has it.
    EXPECT_EQ(NotesOf(*result.song), (Notes{"t0 0-0 r117 i0", "t2 0-0 r107 i0"}));
    EXPECT_EQ(result.report.Tracks, 2);
    EXPECT_EQ(result.report.Parts.size(), 3u);
}

TEST(MidiImportLayoutTest, AFirstChunkWithNotesIsNoConductor) {
    const MidiImportResult result =
        Import(MidiFileOf(1, 4,
                          {Track().Tempo(0, 500000).On(0, 0, 10).Off(1, 0, 10).End(),
                           Track().On(0, 0, 20).Off(1, 0, 20).End()}));
    ASSERT_TRUE(result.song);
    EXPECT_EQ(NotesOf(*result.song), (Notes{"t0 0-0 r117 i0", "t1 0-0 r107 i0"}));
}

// Credits, lyrics and key signatures in chunks of their own, before and between the parts, took
// every track and left the parts none.
TEST(MidiImportLayoutTest, ChunksWithoutNotesTakeNoTrackInAFileOfMoreThanEightChunks) {
    std::vector<Track> chunks = {Track().Tempo(0, 500000).End()};
    for (int i = 0; i < 9; ++i) {
        chunks.push_back(Track().Name("Credits").End());
    }
    chunks.push_back(Track().Name("Piano").On(0, 0, 60).Off(4, 0, 60).End());
    chunks.push_back(Track().Name("Lyrics").Meta(2, 0x05, {'l', 'a'}).End());
    chunks.push_back(Track().On(0, 9, 36).Off(1, 9, 36).End());
    const MidiImportResult result = Import(MidiFileOf(1, 4, chunks));
    ASSERT_TRUE(result.song);
    EXPECT_EQ(NotesOf(*result.song), (Notes{"t0 0-3 r67 i0", "t1 0-0 r91 i129"}));
    ASSERT_EQ(result.report.Parts.size(), 2u);
    EXPECT_EQ(result.report.Parts[0].Name, "Piano");
    EXPECT_EQ(result.report.Parts[1].Name, "Channel 10"); // a part without a name
    EXPECT_EQ(result.report.Parts[1].Track, 1);
}

TEST(MidiImportLayoutTest, Format0ChannelsTakeTracksInTheOrderOfTheirFirstNotes) {
    const MidiImportResult result = Import(MidiFileOf(0, 4,
                                                      {Track()
                                                           .Name("Ignored")
                                                           .Program(0, 2, 40)
                                                           .On(0, 9, 36)
                                                           .On(0, 3, 20)
                                                           .On(0, 1, 30)
                                                           .Off(1, 9, 36)
                                                           .Off(0, 3, 20)
                                                           .Off(0, 1, 30)
                                                           .End()}));
    ASSERT_TRUE(result.song);
    // Channel 2 holds only a program change: it is no part.
    EXPECT_EQ(NotesOf(*result.song), (Notes{"t0 0-0 r91 i129", "t1 0-0 r107 i0", "t2 0-0 r97 i0"}));
    ASSERT_EQ(result.report.Parts.size(), 3u);
    EXPECT_EQ(result.report.Parts[0].Name, "Channel 10");
    EXPECT_EQ(result.report.Parts[2].Name, "Channel 2");
}

// A track name fit for one line: control characters as spaces, runs of spaces as one, Latin-1
// where the bytes are no UTF-8, at most 40 characters.
TEST(MidiImportLayoutTest, PartNamesFitOneLine) {
    const std::pair<Bytes, std::string> cases[] = {
        {{' ', 'B', 'a', '\t', '\n', 's', 's', ' ', ' '}, "Ba ss"},
        {{'C', 'a', 'f', 0xC3, 0xA9}, "Caf\xC3\xA9"}, // UTF-8
        {{'C', 'a', 'f', 0xE9}, "Caf\xC3\xA9"},       // Latin-1
        {{0x00, 0x01}, "Channel 1"},                  // nothing left
        {Bytes(50, 'x'), std::string(40, 'x')},
    };
    for (const auto& [name, shown] : cases) {
        Track chunk;
        chunk.Meta(0, 0x03, name).On(0, 0, 60).Off(1, 0, 60).End();
        const MidiImportResult result = Import(MidiFileOf(1, 4, {chunk}));
        ASSERT_EQ(result.report.Parts.size(), 1u);
        EXPECT_EQ(result.report.Parts[0].Name, shown);
    }
}

// --- Tracks

TEST(MidiImportLayoutTest, LeftoversGoToTracksNoPartOwnsInTheOrderOfTheirEnds) {
    // Format 0: channel 1 comes first and owns track 1, channel 0 track 2; tracks 3..8 are free.
    // Channel 0 holds a chord of three notes at step 0 and a note at step 4; channel 1 two
    // overlapping notes.
    const MidiImportResult result = Import(MidiFileOf(0, 4,
                                                      {Track()
                                                           .On(0, 1, 70)
                                                           .On(0, 0, 60)
                                                           .On(0, 0, 64)
                                                           .On(0, 0, 67)
                                                           .On(1, 1, 72)
                                                           .Off(1, 0, 60)
                                                           .Off(0, 0, 64)
                                                           .Off(0, 0, 67)
                                                           .Off(0, 1, 70)
                                                           .Off(0, 1, 72)
                                                           .On(2, 0, 62)
                                                           .Off(1, 0, 62)
                                                           .End()}));
    ASSERT_TRUE(result.song);
    EXPECT_EQ(NotesOf(*result.song), (Notes{"t0 0-1 r57 i0", "t1 0-1 r67 i0", "t1 4-4 r65 i0",
                                            "t2 0-1 r63 i0", "t3 0-1 r60 i0", "t4 1-1 r55 i0"}));
}

// Part A owns track 1 and part B track 2. A's chord at step 0 and its note at step 3 are left
// over: by their ends onto tracks no part owns, the note at step 3 after the chord note that ends
// latest before it. Of A's chord of nine at step 10 the first goes home; the others fill tracks 5,
// 4 and 3 (best fit), then 6, 7 and 8, then B's track, and the last finds none.
TEST(MidiImportLayoutTest, ALeftoverTakesTheBestFittingFreeTrackNoPartOwnsFirst) {
    Track a;
    a.On(0, 0, 60).On(0, 0, 61).On(0, 0, 62).On(0, 0, 63);
    a.Off(1, 0, 61).Off(1, 0, 63).Off(1, 0, 62).On(0, 0, 64).Off(2, 0, 64).Off(3, 0, 60);
    for (int key = 70; key <= 78; ++key) {
        a.On(key == 70 ? 2 : 0, 0, key);
    }
    for (int key = 70; key <= 78; ++key) {
        a.Off(key == 70 ? 2 : 0, 0, key);
    }
    const MidiImportResult result =
        Import(MidiFileOf(1, 4,
                          {Track().Tempo(0, 500000).End(), a.End(),
                           Track().Name("B").On(6, 1, 50).Off(1, 1, 50).End()}));
    ASSERT_TRUE(result.song);
    EXPECT_EQ(NotesOf(*result.song),
              (Notes{"t0 0-7 r67 i0", "t0 10-11 r57 i0", "t1 6-6 r77 i0", "t1 10-11 r50 i0",
                     "t2 0-0 r66 i0", "t2 10-11 r54 i0", "t3 0-1 r64 i0", "t3 10-11 r55 i0",
                     "t4 0-2 r65 i0", "t4 3-4 r63 i0", "t4 10-11 r56 i0", "t5 10-11 r53 i0",
                     "t6 10-11 r52 i0", "t7 10-11 r51 i0"}));
    EXPECT_EQ(result.report.NoFreeTrack, 1);
    const MidiPartReport& partA = result.report.Parts.at(0);
    EXPECT_EQ(std::tie(partA.Notes, partA.Kept, partA.KeptElsewhere, partA.NoFreeTrack),
              std::make_tuple(14, 13, 11, 1));
    EXPECT_EQ(partA.OtherTracks, 0b1111'1110);
    EXPECT_EQ(ReportText(result.report),
              "Imported 14 of 15 notes on 8 tracks at 120 BPM.\n"
              "Dropped: 1 note for lack of a free track.\n"
              "By part:\n"
              "Channel 1 (track 1): 13 of 14 notes, 11 of them on tracks 2, 3, 4, 5, 6, 7 and "
              "8; 1 had no free track.");
}

TEST(MidiImportLayoutTest, PartsPastTheEighthFillTheGapsOfTheOthers) {
    // Ten chunks of one note each, at steps 0..9; with the conductor missing, all ten are parts.
    std::vector<Track> chunks(10);
    for (std::uint32_t c = 0; c < chunks.size(); ++c) {
        chunks[c].On(c, 0, 60).Off(1, 0, 60).End();
    }
    const MidiImportResult result = Import(MidiFileOf(1, 4, chunks));
    ASSERT_TRUE(result.song);
    EXPECT_EQ(NotesOf(*result.song),
              (Notes{"t0 0-0 r67 i0", "t1 1-1 r67 i0", "t2 2-2 r67 i0", "t3 3-3 r67 i0",
                     "t4 4-4 r67 i0", "t5 5-5 r67 i0", "t6 6-6 r67 i0", "t7 7-7 r67 i0",
                     "t7 8-8 r67 i0", "t7 9-9 r67 i0"}));
    EXPECT_EQ(result.report.NotesImported, 10);
    EXPECT_EQ(result.report.Parts[8].Track, -1);
    EXPECT_EQ(result.report.Parts[8].OtherTracks, 0b1000'0000);
}

TEST(MidiImportLayoutTest, ANoteThatFitsNowhereIsDropped) {
    // Eight chunks own every track; chunk 0 holds a chord of nine notes.
    std::vector<Track> chunks(8);
    for (int key = 60; key < 69; ++key) {
        chunks[0].On(0, 0, key);
    }
    for (int key = 60; key < 69; ++key) {
        chunks[0].Off(key == 60 ? 1 : 0, 0, key);
    }
    for (Track& chunk : chunks) {
        chunk.End();
    }
    const MidiImportResult result = Import(MidiFileOf(1, 4, chunks));
    ASSERT_TRUE(result.song);
    EXPECT_EQ(NotesOf(*result.song).size(), 8u);
    EXPECT_EQ(NotesOf(*result.song).back(), "t7 0-0 r60 i0");
    EXPECT_EQ(result.report.NoFreeTrack, 1);
    EXPECT_EQ(result.report.Parts[0].NoFreeTrack, 1);
}

// --- The rule against a plain statement of it

struct PlainNote {
    int Part;
    int Key;
    int First;
    int End;
};

// The layout rule stated plainly over every note, notes in file order, for files of one note
// channel a part: the import keeps far fewer notes to reach the same board.
Song LaidOutPlainly(const std::vector<PlainNote>& notes, int parts) {
    Song song;
    const int owning = std::min(parts, TrackCount);
    std::array<std::array<bool, StepCount>, TrackCount> taken{};
    const auto free = [&taken](int t, const PlainNote& n) {
        return std::none_of(taken[t].begin() + n.First, taken[t].begin() + n.End,
                            [](bool step) { return step; });
    };
    const auto put = [&](int t, const PlainNote& n) {
        for (int s = n.First; s < n.End; ++s) {
            taken[t][s] = true;
            song.NoteGrid[t][s] =
                s == n.First ? StartCell(127 - n.Key) : ContinuationCell(127 - n.Key);
            song.InstGrid[t][s] = 0;
        }
    };
    std::vector<int> leftovers;
    for (int i = 0; i < static_cast<int>(notes.size()); ++i) {
        const PlainNote& n = notes[i];
        n.Part < owning&& free(n.Part, n) ? put(n.Part, n) : leftovers.push_back(i);
    }
    std::stable_sort(leftovers.begin(), leftovers.end(), [&notes](int a, int b) {
        return std::tie(notes[a].End, notes[a].First, notes[a].Part) <
               std::tie(notes[b].End, notes[b].First, notes[b].Part);
    });
    for (const int i : leftovers) {
        const PlainNote& n = notes[i];
        std::optional<std::tuple<bool, int, int>> best;
        for (int t = 0; t < TrackCount; ++t) {
            int lastEnd = 0;
            for (int s = 0; s < n.First; ++s) {
                lastEnd = taken[t][s] ? s + 1 : lastEnd;
            }
            const std::tuple<bool, int, int> rank(t >= owning, lastEnd, -t);
            if (free(t, n) && (!best || rank > *best)) {
                best = rank;
            }
        }
        if (best) {
            put(-std::get<2>(*best), n);
        }
    }
    return song;
}

// Random files of many parts, keys and notes, with the notes of one key overlapping (their
// note-offs end them in order): the import lays them out as the plain rule does. A third of them
// crowd the notes of few parts onto one key and two steps, where the notes of one key at one step
// fill the free tracks; a third crowd the notes of parts past the eighth onto two steps where no
// part that owns a track has notes.
TEST(MidiImportLayoutTest, KeepingOnlyTheNotesThatCanMatterLaysOutAsThePlainRule) {
    std::mt19937 random(24);
    const auto pick = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    for (int round = 0; round < 60; ++round) {
        const int kind = round % 3;
        const int parts = kind == 1 ? pick(1, 3) : kind == 2 ? pick(9, 12) : pick(1, 12);
        std::vector<PlainNote> notes;
        std::vector<Track> chunks(static_cast<std::size_t>(parts));
        for (int p = 0; p < parts; ++p) {
            // Events as (tick, order, bytes): note-ons ordered by start, a key's ends never
            // earlier than those of its notes before.
            std::vector<std::tuple<int, int, int, bool>> events;
            std::array<int, 4> lastEnd{};
            const int count = pick(1, 40);
            std::vector<PlainNote> part;
            for (int i = 0; i < count; ++i) {
                const int key = 60 + pick(0, kind == 1 ? 0 : 3);
                const bool early = kind == 1 || (kind == 2 && p >= TrackCount);
                part.push_back({p, key, early ? pick(0, 1) : pick(kind == 2 ? 2 : 0, 12), 0});
            }
            std::stable_sort(part.begin(), part.end(), [](const PlainNote& a, const PlainNote& b) {
                return a.First < b.First;
            });
            for (PlainNote& n : part) {
                int& keyEnd = lastEnd[static_cast<std::size_t>(n.Key - 60)];
                n.End = std::max(n.First + pick(1, 6), keyEnd);
                keyEnd = n.End;
                events.emplace_back(n.First, 1, n.Key, true);
                events.emplace_back(n.End, 0, n.Key, false);
                notes.push_back(n);
            }
            std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) {
                return std::tie(std::get<0>(a), std::get<1>(a)) <
                       std::tie(std::get<0>(b), std::get<1>(b));
            });
            int tick = 0;
            for (const auto& [at, order, key, on] : events) {
                on ? chunks[static_cast<std::size_t>(p)].On(static_cast<std::uint32_t>(at - tick),
                                                            0, key)
                   : chunks[static_cast<std::size_t>(p)].Off(static_cast<std::uint32_t>(at - tick),
                                                             0, key);
                tick = at;
            }
            chunks[static_cast<std::size_t>(p)].End();
        }
        const MidiImportResult result = Import(MidiFileOf(1, 4, chunks));
        ASSERT_TRUE(result.song);
        EXPECT_EQ(NotesOf(*result.song), NotesOf(LaidOutPlainly(notes, parts)))
            << "round " << round;
    }
}

} // namespace
} // namespace tolvane
