#include "files/midi_import.h"

#include <algorithm>
#include <array>
#include <compare>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {
namespace {

constexpr int ChannelCount = 16;
constexpr int KeyCount = 128;
constexpr int FirstPercussionKey = 35;
constexpr int LastPercussionKey = 81;
constexpr int PercussionKeyToInstrument = 93;
static_assert(FirstPercussionKey + PercussionKeyToInstrument == FirstPercussionInstrument &&
              PercussionKey(FirstPercussionInstrument) == FirstPercussionKey &&
              LastPercussionKey + PercussionKeyToInstrument == InstrumentCount - 1);
constexpr std::uint32_t DefaultMicrosPerQuarter = 60'000'000 / DefaultTempo;

// Where an event stands on the timeline of the whole file: its tick, then its chunk, then its
// place in the chunk.
struct Place {
    std::uint64_t Tick = 0;
    std::uint32_t Chunk = 0;
    std::uint32_t Index = 0;
    auto operator<=>(const Place&) const = default;
};

struct ReadNote {
    Place On;
    std::uint64_t OffTick = 0;
    std::uint8_t Channel = 0;
    std::uint8_t Key = 0;
    std::uint8_t Velocity = 0;
    bool Ended = false; // a note-off ended it
};

struct ProgramChange {
    Place At;
    int Program = 0;
};

struct TempoEvent {
    Place At;
    std::uint32_t Micros = 0;
};

// A controller 7 (volume) or 10 (pan), which may become a track's mix.
struct MixControl {
    Place At;
    std::uint8_t Channel = 0;
    std::uint8_t Number = 0;
    std::uint8_t Value = 0;
};

// A group of notes laid out together, and the track it takes (none: only spare tracks).
struct Group {
    int Home = -1;
    std::vector<std::uint32_t> Notes;
};

// Everything of the file the board uses, gathered chunk by chunk.
struct Gathered {
    std::vector<ReadNote> Notes;
    std::array<std::vector<ProgramChange>, ChannelCount> Programs;
    std::vector<TempoEvent> Tempos;
    std::vector<MixControl> MixControls; // in the order of the file's timeline
    std::vector<bool> ChunkHasNotes;
};

// A note-off (or a note-on of velocity 0) ends the earliest open note of the same chunk, channel
// and key; a note never ended is held to the end of its chunk.
class OpenNotes {
public:
    OpenNotes() : open_(ChannelCount * KeyCount), head_(ChannelCount * KeyCount, 0) {}

    void Add(int channel, int key, std::uint32_t note) {
        const int slot = channel * KeyCount + key;
        if (open_[slot].empty()) {
            touched_.push_back(slot);
        }
        open_[slot].push_back(note);
    }

    // The earliest open note of the key, now ended; none when no note is open.
    std::optional<std::uint32_t> End(int channel, int key) {
        const int slot = channel * KeyCount + key;
        if (head_[slot] == open_[slot].size()) {
            return std::nullopt;
        }
        return open_[slot][head_[slot]++];
    }

    // The chunk is over: the notes still open, and afterwards none.
    template <typename F> void CloseAll(F&& close) {
        for (const int slot : touched_) {
            for (std::size_t k = head_[slot]; k < open_[slot].size(); ++k) {
                close(open_[slot][k]);
            }
            open_[slot].clear();
            head_[slot] = 0;
        }
        touched_.clear();
    }

private:
    std::vector<std::vector<std::uint32_t>> open_;
    std::vector<std::size_t> head_;
    std::vector<int> touched_;
};

// Takes event `e` of chunk `place.Chunk` into `g`: notes (ended through `open`), program changes
// and Set Tempo events are gathered; the kinds of event the board has no place for are counted.
void GatherEvent(const MidiFile& file, const MidiEvent& e, const Place& place, OpenNotes& open,
                 Gathered& g, MidiImportReport& report) {
    const int channel = e.Status & 0x0F;
    switch (e.Status & 0xF0) {
    case 0x90:
        if (e.Data2 > 0) {
            open.Add(channel, e.Data1, static_cast<std::uint32_t>(g.Notes.size()));
            g.Notes.push_back(
                {place, 0, static_cast<std::uint8_t>(channel), e.Data1, e.Data2, false});
            g.ChunkHasNotes[place.Chunk] = true;
            break;
        }
        [[fallthrough]]; // velocity 0 is a note-off
    case 0x80:
        if (const std::optional<std::uint32_t> note = open.End(channel, e.Data1)) {
            g.Notes[*note].OffTick = e.Tick;
            g.Notes[*note].Ended = true;
        }
        break;
    case 0xA0:
    case 0xD0:
        ++report.Aftertouch;
        break;
    case 0xB0:
        if (e.Data1 == VolumeController || e.Data1 == PanController) {
            g.MixControls.push_back({place, static_cast<std::uint8_t>(channel), e.Data1, e.Data2});
        } else {
            ++report.Controllers; // bank select among them: it is ignored
        }
        break;
    case 0xC0:
        g.Programs[channel].push_back({place, e.Data1});
        break;
    case 0xE0:
        ++report.PitchBends;
        break;
    default:
        if (e.Status == SysExStatus || e.Status == SysExEscapeStatus) {
            ++report.SystemExclusive;
        } else if (e.Status == MetaStatus && e.Data1 == SetTempoType) {
            const auto data = file.DataOf(e);
            if (data.size() >= 3) {
                g.Tempos.push_back(
                    {place, std::uint32_t{data[0]} << 16 | std::uint32_t{data[1]} << 8 | data[2]});
            }
        }
        break;
    }
}

// The program changes of each channel and the Set Tempo events in the order of the file's
// timeline.
void SortByPlace(Gathered& g) {
    for (auto& programs : g.Programs) {
        std::sort(programs.begin(), programs.end(),
                  [](const ProgramChange& a, const ProgramChange& b) { return a.At < b.At; });
    }
    std::sort(g.Tempos.begin(), g.Tempos.end(),
              [](const TempoEvent& a, const TempoEvent& b) { return a.At < b.At; });
    std::sort(g.MixControls.begin(), g.MixControls.end(),
              [](const MixControl& a, const MixControl& b) { return a.At < b.At; });
}

Gathered Gather(const MidiFile& file, MidiImportReport& report) {
    Gathered g;
    OpenNotes open;
    g.ChunkHasNotes.assign(file.Tracks.size(), false);
    for (std::uint32_t c = 0; c < file.Tracks.size(); ++c) {
        const MidiTrack& track = file.Tracks[c];
        for (std::uint32_t i = 0; i < track.Events.size(); ++i) {
            const MidiEvent& e = track.Events[i];
            GatherEvent(file, e, Place{e.Tick, c, i}, open, g, report);
        }
        open.CloseAll([&](std::uint32_t note) { g.Notes[note].OffTick = track.EndTick; });
    }
    SortByPlace(g);
    return g;
}

int BpmOf(std::uint32_t micros) {
    if (micros == 0) {
        return MaxTempo;
    }
    const std::uint64_t bpm = (std::uint64_t{60'000'000} + micros / 2) / micros;
    return static_cast<int>(std::clamp<std::uint64_t>(bpm, MinTempo, MaxTempo));
}

// Tempo: the first Set Tempo before the first note (at the same tick counts as before; 120 BPM if
// there is none) gives the song's tempo, rounded to whole beats per minute and clamped to 20..300.
// Later Set Tempo events do not move notes; those that change the tempo in effect are reported.
void TakeTempo(const Gathered& g, MidiImportReport& report) {
    std::uint64_t firstNote = UINT64_MAX;
    for (const ReadNote& note : g.Notes) {
        firstNote = std::min(firstNote, note.On.Tick);
    }
    std::uint32_t inEffect = DefaultMicrosPerQuarter;
    std::size_t next = 0;
    if (!g.Tempos.empty() && g.Tempos[0].At.Tick <= firstNote) {
        inEffect = g.Tempos[0].Micros;
        next = 1;
    }
    report.Tempo = BpmOf(inEffect);
    for (; next < g.Tempos.size(); ++next) {
        if (g.Tempos[next].Micros != inEffect) {
            ++report.TempoChanges;
            inEffect = g.Tempos[next].Micros;
        }
    }
}

// Instruments: a note takes its channel's program at its start (0 when none was set): the last
// program change before it on the file's timeline, or at the same tick in another chunk, or
// earlier in its own chunk.
int ProgramAt(const Gathered& g, const ReadNote& note) {
    const std::vector<ProgramChange>& programs = g.Programs[note.Channel];
    auto it = std::upper_bound(
        programs.begin(), programs.end(), note.On.Tick,
        [](std::uint64_t tick, const ProgramChange& change) { return tick < change.At.Tick; });
    while (it != programs.begin()) {
        --it;
        if (it->At.Tick == note.On.Tick && it->At.Chunk == note.On.Chunk &&
            it->At.Index > note.On.Index) {
            continue; // after the note-on in its own chunk
        }
        return it->Program;
    }
    return 0;
}

// Tracks: in a format 1 file the groups are the track chunks in file order; a first chunk
// without notes is the conductor and takes no track, every other chunk takes the next of the
// eight tracks, also when it holds no notes. In a format 0 file the groups are the channels that
// hold notes, in channel-number order. Groups past the eighth take no track of their own.
std::vector<Group> MakeGroups(const MidiFile& file, const Gathered& g) {
    std::vector<Group> groups;
    const auto addGroup = [&groups] {
        const int count = static_cast<int>(groups.size());
        groups.push_back({count < TrackCount ? count : -1, {}});
    };
    if (file.Format == 0) {
        std::array<int, ChannelCount> groupOfChannel;
        groupOfChannel.fill(-1);
        std::array<bool, ChannelCount> holdsNotes{};
        for (const ReadNote& note : g.Notes) {
            holdsNotes[note.Channel] = true;
        }
        for (int channel = 0; channel < ChannelCount; ++channel) {
            if (holdsNotes[channel]) {
                groupOfChannel[channel] = static_cast<int>(groups.size());
                addGroup();
            }
        }
        for (std::uint32_t n = 0; n < g.Notes.size(); ++n) {
            groups[groupOfChannel[g.Notes[n].Channel]].Notes.push_back(n);
        }
    } else {
        std::vector<int> groupOfChunk(file.Tracks.size(), -1);
        for (std::size_t c = 0; c < file.Tracks.size(); ++c) {
            if (c == 0 && !g.ChunkHasNotes[0]) {
                continue; // the conductor
            }
            groupOfChunk[c] = static_cast<int>(groups.size());
            addGroup();
        }
        for (std::uint32_t n = 0; n < g.Notes.size(); ++n) {
            groups[groupOfChunk[g.Notes[n].On.Chunk]].Notes.push_back(n);
        }
    }
    // Each group's notes in time order. The notes were gathered chunk by chunk in file order, so a
    // group from one chunk is in time order already.
    const auto earlier = [&g](std::uint32_t a, std::uint32_t b) {
        return g.Notes[a].On < g.Notes[b].On;
    };
    for (Group& group : groups) {
        if (!std::is_sorted(group.Notes.begin(), group.Notes.end(), earlier)) {
            std::sort(group.Notes.begin(), group.Notes.end(), earlier);
        }
    }
    return groups;
}

// Time is musical: a sixteenth step is a quarter of the division. A tick lies at the nearest step,
// exactly halfway at the later one.
std::uint64_t StepAt(std::uint64_t tick, int division) {
    const auto d = static_cast<std::uint64_t>(division);
    return (8 * tick + d) / (2 * d);
}

bool OnTheGrid(std::uint64_t tick, int division) {
    return 4 * tick % static_cast<std::uint64_t>(division) == 0;
}

class Board {
public:
    explicit Board(Song& song) : song_(song) {}

    // Whether `track` holds no note at steps first..end - 1: a word of 64 steps at a time.
    bool Free(int track, int first, int end) const {
        for (int s = first; s < end;) {
            const int bit = s % WordSteps;
            const int count = std::min(WordSteps - bit, end - s);
            const std::uint64_t steps =
                (count == WordSteps ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1) << bit;
            if ((taken_[track][s / WordSteps] & steps) != 0) {
                return false;
            }
            s += count;
        }
        return true;
    }

    // Rows: 127 - key; every cell of the note carries its instrument and velocity.
    void Put(int track, int first, int end, const ReadNote& note, int instrument) {
        const int row = RowCount - 1 - note.Key;
        for (int s = first; s < end; ++s) {
            song_.NoteGrid[track][s] = s == first ? StartCell(row) : ContinuationCell(row);
            song_.InstGrid[track][s] = static_cast<Cell>(instrument);
            song_.VelGrid[track][s] = note.Velocity;
            taken_[track][s / WordSteps] |= std::uint64_t{1} << (s % WordSteps);
        }
    }

    bool Holds(int track) const {
        return std::any_of(taken_[track].begin(), taken_[track].end(),
                           [](std::uint64_t word) { return word != 0; });
    }

private:
    static constexpr int WordSteps = 64;
    Song& song_;
    std::array<std::array<std::uint64_t, (StepCount + WordSteps - 1) / WordSteps>, TrackCount>
        taken_{};
};

// Which track a note of `group` over steps first..end - 1 goes on: its group's track when that is
// free over the note's steps, otherwise the lowest-numbered spare track (one no group took) that
// is free over them; none: the note is dropped.
std::optional<int> TrackFor(const Board& board, const Group& group, int spareFrom, int first,
                            int end) {
    if (group.Home >= 0 && board.Free(group.Home, first, end)) {
        return group.Home;
    }
    for (int t = spareFrom; t < TrackCount; ++t) {
        if (board.Free(t, first, end)) {
            return t;
        }
    }
    return std::nullopt;
}

// The steps a note takes on the board, first..End - 1.
struct NoteSteps {
    int First = 0;
    int End = 0;
    bool Lengthened = false; // its note-off was nearest to its first step
    bool Cut = false;        // it ran past step 1000
};

// A note starts at the nearest step to its note-on and ends at the nearest step to its note-off,
// at least one step long; a note running past step 1000 is cut there. None: the note starts after
// step 1000 and is dropped.
std::optional<NoteSteps> StepsOf(const ReadNote& note, int division) {
    const std::uint64_t start = StepAt(note.On.Tick, division);
    if (start > LastGridStep) {
        return std::nullopt;
    }
    std::uint64_t end = StepAt(note.OffTick, division);
    NoteSteps steps;
    steps.Lengthened = end <= start;
    if (steps.Lengthened) {
        end = start + 1;
    }
    steps.Cut = end > StepCount;
    if (steps.Cut) {
        end = StepCount;
    }
    steps.First = static_cast<int>(start);
    steps.End = static_cast<int>(end);
    return steps;
}

// Counts in `report` what became of a note put on the board over `steps`.
void CountImported(const ReadNote& note, const NoteSteps& steps, int division,
                   MidiImportReport& report) {
    ++report.NotesImported;
    if (!OnTheGrid(note.On.Tick, division) ||
        (!steps.Cut && (steps.Lengthened || !OnTheGrid(note.OffTick, division)))) {
        ++report.MovedToGrid;
    }
    report.CutAtLastStep += steps.Cut ? 1 : 0;
    report.Unended += note.Ended ? 0 : 1;
}

// Mix: a group's first controller 7 and first controller 10 on the channel of its first note,
// when they come before that note on the file's timeline, become its track's volume and pan.
// Those that no group takes are counted as not kept.
void TakeMix(const Gathered& g, const std::vector<Group>& groups, Song& song,
             MidiImportReport& report) {
    std::vector<bool> taken(g.MixControls.size(), false);
    for (const Group& group : groups) {
        if (group.Home < 0 || group.Notes.empty()) {
            continue;
        }
        const ReadNote& first = g.Notes[group.Notes.front()];
        TrackMix& mix = song.Mix[static_cast<std::size_t>(group.Home)];
        for (const int number : {VolumeController, PanController}) {
            const auto it =
                std::find_if(g.MixControls.begin(), g.MixControls.end(), [&](const MixControl& c) {
                    return c.Channel == first.Channel && c.Number == number;
                });
            if (it != g.MixControls.end() && it->At < first.On) {
                (number == VolumeController ? mix.Volume : mix.Pan) = it->Value;
                taken[static_cast<std::size_t>(it - g.MixControls.begin())] = true;
            }
        }
    }
    const auto kept = std::count(taken.begin(), taken.end(), true);
    report.ControllersKept += static_cast<int>(kept);
    report.Controllers += static_cast<int>(taken.size()) - static_cast<int>(kept);
}

// TrackInst of each track is the instrument of its first note.
void TakeTrackInstruments(const Board& board, Song& song, MidiImportReport& report) {
    for (int t = 0; t < TrackCount; ++t) {
        for (int s = 0; s < StepCount; ++s) {
            if (HoldsNote(song.NoteGrid[t][s])) {
                song.TrackInst[t] = song.InstGrid[t][s];
                break;
            }
        }
        report.Tracks += board.Holds(t) ? 1 : 0;
    }
}

void LayOut(const MidiFile& file, const Gathered& g, const std::vector<Group>& groups, Song& song,
            MidiImportReport& report) {
    Board board(song);
    const int spareFrom = std::min(static_cast<int>(groups.size()), TrackCount);
    // Groups in file (or channel) order, each group's notes in time order.
    for (const Group& group : groups) {
        for (const std::uint32_t n : group.Notes) {
            const ReadNote& note = g.Notes[n];
            const std::optional<NoteSteps> steps = StepsOf(note, file.Division);
            if (!steps) {
                ++report.BeyondLastStep;
                continue;
            }
            // Channel 10 notes take the percussion instrument of their key (35..81 gives
            // instrument key + 93); other keys on channel 10 are dropped.
            const bool percussion = note.Channel == PercussionChannel;
            if (percussion && (note.Key < FirstPercussionKey || note.Key > LastPercussionKey)) {
                ++report.PercussionUnknown;
                continue;
            }
            const std::optional<int> track =
                TrackFor(board, group, spareFrom, steps->First, steps->End);
            if (!track) {
                ++report.NoFreeTrack;
                continue;
            }
            const int instrument =
                percussion ? note.Key + PercussionKeyToInstrument : ProgramAt(g, note);
            board.Put(*track, steps->First, steps->End, note, instrument);
            CountImported(note, *steps, file.Division, report);
        }
    }
    TakeTrackInstruments(board, song, report);
}

std::string Grouped(int number) {
    const std::string digits = std::to_string(number);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            text += ',';
        }
        text += digits[i];
    }
    return text;
}

std::string Count(int number, const char* one, const char* many) {
    return Grouped(number) + " " + (number == 1 ? one : many);
}

std::string Notes(int number) {
    return Count(number, "note", "notes");
}

// "Label: a, b, c." of the parts that are not empty; nothing when all are.
std::string Line(const char* label, const std::vector<std::string>& parts) {
    std::string line;
    for (const std::string& part : parts) {
        if (!part.empty()) {
            line += (line.empty() ? std::string(label) + ": " : ", ") + part;
        }
    }
    return line.empty() ? line : line + ".\n";
}

std::string IfAny(int number, const std::string& text) {
    return number > 0 ? text : std::string();
}

} // namespace

MidiImportResult ImportMidi(const MidiFile& file) {
    MidiImportResult result;
    MidiImportReport& report = result.report;
    const Gathered gathered = Gather(file, report);
    report.NotesRead = static_cast<int>(gathered.Notes.size());
    TakeTempo(gathered, report);
    Song song;
    song.Tempo = static_cast<std::int16_t>(report.Tempo);
    const std::vector<Group> groups = MakeGroups(file, gathered);
    LayOut(file, gathered, groups, song, report);
    TakeMix(gathered, groups, song, report);
    result.song = song;
    return result;
}

MidiImportResult ImportMidiFile(const std::string& path) {
    const MidiReadResult read = ReadMidiFile(path);
    if (!read.file) {
        MidiImportResult refused;
        refused.error = read.error;
        return refused;
    }
    return ImportMidi(*read.file);
}

std::string ReportText(const MidiImportReport& r) {
    std::string text = "Imported " + Grouped(r.NotesImported) + " of " + Notes(r.NotesRead) +
                       " on " + Count(r.Tracks, "track", "tracks") + " at " +
                       std::to_string(r.Tempo) + " BPM.\n";
    text += Line("Moved to the step grid", {IfAny(r.MovedToGrid, Notes(r.MovedToGrid))});
    text += Line("Cut at step 1000", {IfAny(r.CutAtLastStep, Notes(r.CutAtLastStep))});
    text += Line("Held to the end of their track for want of a note-off",
                 {IfAny(r.Unended, Notes(r.Unended))});
    text += Line("Kept as track volume and pan",
                 {IfAny(r.ControllersKept,
                        Count(r.ControllersKept, "controller event", "controller events"))});
    text += Line("Dropped",
                 {IfAny(r.BeyondLastStep, Notes(r.BeyondLastStep) + " beyond step 1000"),
                  IfAny(r.NoFreeTrack, Notes(r.NoFreeTrack) + " for lack of a free track"),
                  IfAny(r.PercussionUnknown,
                        Notes(r.PercussionUnknown) + " on channel 10 without a percussion sound")});
    text +=
        Line("Not kept",
             {IfAny(r.TempoChanges, Count(r.TempoChanges, "tempo change", "tempo changes")),
              IfAny(r.Controllers, Count(r.Controllers, "controller event", "controller events")),
              IfAny(r.PitchBends, Count(r.PitchBends, "pitch bend", "pitch bends")),
              IfAny(r.Aftertouch, Count(r.Aftertouch, "aftertouch event", "aftertouch events")),
              IfAny(r.SystemExclusive, Count(r.SystemExclusive, "system exclusive message",
                                             "system exclusive messages"))});
    text.pop_back();
    return text;
}

bool ReportsAChange(const MidiImportReport& report) {
    return ReportText(report).find('\n') != std::string::npos;
}

} // namespace tolvane
