// Exported files read back by two independent readers from the system's packages: the midicsv
// command and Python's mido. Both must see the notes the song holds, on the right channels and keys
// at the right ticks.
#include "files/midi_export.h"

#include "test_support/command_output.h"
#include "test_support/note_fixtures.h"
#include "test_support/scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <compare>
#include <cstdio>
#include <sstream>

namespace tolvane {
namespace {

using testing_notes::PutNote;

struct Event {
    int track;        // board track, or -1 for the tempo chunk
    int tick;         // absolute, from the chunk's start
    std::string kind; // "on", "off", "program", "end"
    int channel = 0;
    int number = 0; // key or program
    auto operator<=>(const Event&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Event& e) {
    return out << "track " << e.track << " tick " << e.tick << ' ' << e.kind << " ch " << e.channel
               << " #" << e.number;
}

using testing_commands::Output;

// Several melodic tracks, a percussion track, switches from a program to a percussion sound and
// back on one track, and a hidden track whose long note must not lengthen the song.
Song MixedSong() {
    Song song;
    PutNote(song, 0, 67, 0, 3, 0);
    PutNote(song, 0, 60, 4, 5, 0);
    PutNote(song, 0, 50, 8, 10, 40);
    PutNote(song, 1, 20, 0, 1, 129);
    PutNote(song, 1, 20, 2, 2, 131);
    PutNote(song, 1, 99, 6, 7, 129);
    PutNote(song, 2, 67, 1, 3, 0);
    PutNote(song, 2, 67, 4, 4, 129);
    PutNote(song, 2, 67, 5, 6, 0);
    PutNote(song, 3, 10, 0, 30, 5);
    PutNote(song, 5, 0, 20, 24, 127);
    PutNote(song, 7, 127, 12, 12, 3);
    song.Tempo = 90;
    return song;
}
const TrackSet MixedHidden{0b1000};

// What the song means, worked out from the grid alone: each note sounds from its start to the
// step after its last continuation, percussion sounds on channel 9 with its fixed key, and a
// program change precedes a note whose program differs from the track's previous instrument.
std::vector<Event> ExpectedEvents(const Song& song, const TrackSet& hidden) {
    int lastNoteStep = 0;
    for (int t = 0; t < TrackCount; ++t) {
        for (int s = 0; s < StepCount; ++s) {
            if (!hidden[t] && song.NoteGrid[t][s] >= 0) {
                lastNoteStep = std::max(lastNoteStep, s);
            }
        }
    }
    const int closing = lastNoteStep + 1;
    std::vector<Event> events;
    for (int t = 0; t < TrackCount; ++t) {
        events.push_back({t, closing * TicksPerStep, "end"});
        if (hidden[t]) {
            continue;
        }
        int previous = -1;
        for (int s = 0; s < closing; ++s) {
            const int cell = song.NoteGrid[t][s];
            if (cell < 0 || cell >= 1000) {
                continue;
            }
            const int instrument = song.InstGrid[t][s];
            const bool percussion = instrument >= 128;
            const int channel = percussion ? 9 : t;
            const int key = percussion ? instrument - 93 : 127 - cell;
            if (!percussion && instrument != previous) {
                events.push_back({t, s * TicksPerStep, "program", t, instrument});
            }
            previous = instrument;
            int end = s + 1;
            while (end < closing && song.NoteGrid[t][end] >= 1000) {
                ++end;
            }
            events.push_back({t, s * TicksPerStep, "on", channel, key});
            events.push_back({t, end * TicksPerStep, "off", channel, key});
        }
    }
    std::sort(events.begin(), events.end());
    return events;
}

std::vector<std::string> Fields(const std::string& line, char separator) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, separator);) {
        field.erase(0, field.find_first_not_of(' '));
        fields.push_back(field);
    }
    return fields;
}

class MidiReadbackTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(ExportMidi(path_, MixedSong(), MixedHidden)); }
    ScratchFolder folder_;
    std::string path_ = folder_ / "mixed.mid";
};

TEST_F(MidiReadbackTest, MidicsvSeesTheSong) {
    if (!std::filesystem::exists("/usr/bin/midicsv")) {
        GTEST_SKIP() << "midicsv is not installed";
    }
    const std::string csv = Output("/usr/bin/midicsv " + path_ + " 2>&1");
    std::vector<Event> events;
    std::vector<std::string> header;
    int tempo = 0;
    std::istringstream lines(csv);
    for (std::string line; std::getline(lines, line);) {
        const std::vector<std::string> f = Fields(line, ',');
        ASSERT_GE(f.size(), 3u) << line;
        const int track = std::stoi(f[0]) - 2;
        const int tick = std::stoi(f[1]);
        const std::string& type = f[2];
        if (type == "Header") {
            header = {f.begin() + 3, f.end()};
        } else if (type == "Tempo") {
            tempo = std::stoi(f[3]);
        } else if (type == "Note_on_c" || type == "Note_off_c") {
            ASSERT_EQ(f.size(), 6u) << line;
            const bool on = type == "Note_on_c" && f[5] != "0";
            events.push_back({track, tick, on ? "on" : "off", std::stoi(f[3]), std::stoi(f[4])});
        } else if (type == "Program_c") {
            events.push_back({track, tick, "program", std::stoi(f[3]), std::stoi(f[4])});
        } else if (type == "End_track" && track >= 0) {
            events.push_back({track, tick, "end"});
        }
    }
    EXPECT_EQ(header, (std::vector<std::string>{"1", "9", "48"}));
    EXPECT_EQ(tempo, 60'000'000 / 90);
    std::sort(events.begin(), events.end());
    EXPECT_EQ(events, ExpectedEvents(MixedSong(), MixedHidden));
}

bool HasMido() {
    return std::filesystem::exists("/usr/bin/python3") &&
           Output("/usr/bin/python3 -c 'import mido' 2>&1; echo $?") == "0\n";
}

// What mido reads in a file: its header line, its tempo and its events.
struct MidoReading {
    std::string header;
    int tempo = 0;
    std::vector<Event> events; // sorted
};

MidoReading ReadWithMido(const ScratchFolder& folder, const std::string& path) {
    const std::string script = R"(
import sys, mido
f = mido.MidiFile(sys.argv[1])
print('header', f.type, len(f.tracks), f.ticks_per_beat)
for i, track in enumerate(f.tracks):
    t = 0
    for m in track:
        t += m.time
        if m.type == 'note_on' and m.velocity > 0:
            print('on', i - 1, t, m.channel, m.note)
        elif m.type in ('note_on', 'note_off'):
            print('off', i - 1, t, m.channel, m.note)
        elif m.type == 'program_change':
            print('program', i - 1, t, m.channel, m.program)
        elif m.type == 'set_tempo':
            print('tempo', m.tempo)
        elif m.type == 'end_of_track' and i > 0:
            print('end', i - 1, t, 0, 0)
)";
    WriteBytes(folder / "read.py", script);
    const std::string text =
        Output("/usr/bin/python3 " + (folder / "read.py") + " " + path + " 2>&1");
    MidoReading reading;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::vector<std::string> f = Fields(line, ' ');
        if (f.empty()) {
            ADD_FAILURE() << text;
            break;
        }
        if (f[0] == "header") {
            reading.header = line;
        } else if (f[0] == "tempo") {
            reading.tempo = std::stoi(f[1]);
        } else if (f.size() == 5) {
            reading.events.push_back(
                {std::stoi(f[1]), std::stoi(f[2]), f[0], std::stoi(f[3]), std::stoi(f[4])});
        } else {
            ADD_FAILURE() << line;
        }
    }
    std::sort(reading.events.begin(), reading.events.end());
    return reading;
}

TEST_F(MidiReadbackTest, MidoSeesTheSong) {
    if (!HasMido()) {
        GTEST_SKIP() << "Python's mido is not installed";
    }
    const MidoReading reading = ReadWithMido(folder_, path_);
    EXPECT_EQ(reading.header, "header 1 9 48");
    EXPECT_EQ(reading.tempo, 60'000'000 / 90);
    EXPECT_EQ(reading.events, ExpectedEvents(MixedSong(), MixedHidden));
}

// With swing, every event of an odd step (the end of a note too) is late by its share of the 12
// ticks of a step, rounded: 3.84 ticks at 66 %, 6 at 75 %; the even steps' events stay put.
TEST_F(MidiReadbackTest, MidoSeesTheOddStepsLateBySwing) {
    if (!HasMido()) {
        GTEST_SKIP() << "Python's mido is not installed";
    }
    for (const auto& [swing, late] : {std::pair{66, 4}, std::pair{75, 6}, std::pair{50, 0}}) {
        Song song = MixedSong();
        song.Swing = swing;
        const std::string path = folder_ / ("swing" + std::to_string(swing) + ".mid");
        ASSERT_TRUE(ExportMidi(path, song, MixedHidden));
        std::vector<Event> expected = ExpectedEvents(MixedSong(), MixedHidden);
        for (Event& event : expected) {
            if (event.tick / TicksPerStep % 2 == 1) {
                event.tick += late;
            }
        }
        std::sort(expected.begin(), expected.end());
        const MidoReading reading = ReadWithMido(folder_, path);
        EXPECT_EQ(reading.header, "header 1 9 48");
        EXPECT_EQ(reading.events, expected) << "swing " << swing;
    }
}

// The model itself is held to the worked example, so that a fault shared by the model and the
// exporter cannot hide.
TEST(MidiReadbackModelTest, ModelMatchesTheWorkedExample) {
    Song song;
    PutNote(song, 0, 67, 0, 3, 0);
    const std::vector<Event> events = ExpectedEvents(song, {});
    ASSERT_EQ(events.size(), 11u);
    EXPECT_EQ(events[0], (Event{0, 0, "on", 0, 60}));
    EXPECT_EQ(events[1], (Event{0, 0, "program", 0, 0}));
    EXPECT_EQ(events[2], (Event{0, 48, "end"}));
    EXPECT_EQ(events[3], (Event{0, 48, "off", 0, 60}));
}

} // namespace
} // namespace tolvane
