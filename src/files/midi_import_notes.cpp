#include "files/midi_import_notes.h"

#include <algorithm>

namespace tolvane {
namespace {

// Of the notes of one chunk, channel and key starting at one step, only this many can matter:
// their note-offs end them in order, so each ends no earlier than the one before, and of the
// leftovers starting at a step at most eight are placed (one may go to its part's own track).
constexpr int KeptAtOneStep = TrackCount + 1;

// A note's place among the notes of its part: its chunk, then its place among the notes of the
// chunk kept open at its step (the steps order the rest).
constexpr int SequenceBits = 15;
static_assert(KeptAtOneStep * OpenNotes::Slots < 1 << SequenceBits);

int SlotOf(int channel, int key) {
    return channel * MidiKeyCount + key;
}

} // namespace

NoteGatherer::NoteGatherer(const MidiSurvey& survey, const BoardFrame& frame,
                           const ProgramTimeline& programs, Contenders& contenders,
                           MidiImportReport& report)
    : survey_(survey), frame_(frame), programs_(programs), contenders_(contenders),
      report_(report) {}

void NoteGatherer::Gather(const MidiFile& file) {
    for (std::size_t c = 0; c < file.Tracks.size(); ++c) {
        ReadChunk(file, c);
    }
}

void NoteGatherer::ReadChunk(const MidiFile& file, std::size_t chunk) {
    // The last program change of each channel in this chunk, and its tick.
    std::array<int, MidiChannelCount> program;
    std::array<std::uint64_t, MidiChannelCount> programTick{};
    program.fill(-1);
    MidiTrackReader reader(file, chunk);
    MidiEvent e;
    while (reader.Next(e)) {
        const std::size_t channel = e.Status & 0x0Fu;
        switch (e.Status & 0xF0) {
        case 0x90:
            if (e.Data2 > 0) {
                NoteOn(e, chunk, programTick[channel] == e.Tick ? program[channel] : -1);
                break;
            }
            [[fallthrough]]; // velocity 0 is a note-off
        case 0x80:
            NoteOff(e, chunk);
            break;
        case 0xC0:
            program[channel] = e.Data1;
            programTick[channel] = e.Tick;
            break;
        default:
            break;
        }
    }
    // Notes never ended are held to the end of the chunk.
    const std::uint64_t end = reader.Tick();
    if (open_.Drain(
            [&](int slot, const OpenNote& note) { Close(note, end, false, slot, chunk); })) {
        endTick_ = std::max(endTick_, end);
    }
    tails_.fill({});
    kept_.fill(0);
}

void NoteGatherer::Count(int part, int MidiPartReport::*field, int MidiImportReport::*total) {
    ++(report_.Parts[static_cast<std::size_t>(part)].*field);
    ++(report_.*total);
}

// What becomes of a note at its note-on: left out before or after the board, dropped for want of
// a percussion sound or as one too many at its step, or kept open until its note-off.
void NoteGatherer::NoteOn(const MidiEvent& e, std::size_t chunk, int ownProgram) {
    const int channel = e.Status & 0x0F;
    const int key = e.Data1;
    const int part = survey_.PartOf(chunk, channel);
    ++report_.Parts[static_cast<std::size_t>(part)].Notes;
    ++report_.NotesRead;
    lastStartTick_ = std::max(lastStartTick_, e.Tick);
    const std::int64_t step = frame_.StepAt(e.Tick);
    if (step >= 0 && (!firstTick_ || e.Tick < *firstTick_)) {
        firstTick_ = e.Tick;
    }
    const bool percussion = channel == PercussionChannel;
    const int slot = SlotOf(channel, key);
    Tail& tail = tails_[static_cast<std::size_t>(slot)];
    if (step < 0) {
        Count(part, &MidiPartReport::BeforeStart, &MidiImportReport::BeforeStart);
    } else if (step > LastGridStep) {
        Count(part, &MidiPartReport::AfterBoard, &MidiImportReport::BeyondLastStep);
    } else if (percussion && (key < FirstPercussionKey || key > LastPercussionKey)) {
        Count(part, &MidiPartReport::PercussionUnknown, &MidiImportReport::PercussionUnknown);
    } else if (tail.Step == step && tail.Count >= KeptAtOneStep) {
        Count(part, &MidiPartReport::NoFreeTrack, &MidiImportReport::NoFreeTrack);
    } else {
        tail.Count = tail.Step == step ? tail.Count + 1 : 1;
        tail.Step = step;
        OpenNote note;
        note.First = static_cast<int>(step);
        note.Sequence = kept_[static_cast<std::size_t>(step)]++;
        note.Program = percussion ? 0 : programs_.ProgramAt(channel, chunk, e.Tick, ownProgram);
        note.FirstOfPart = contenders_.TakeFirst(part, note.First);
        note.StartMoved = !frame_.OnTheGrid(e.Tick);
        note.Velocity = e.Data2;
        open_.Push(slot, note);
        return;
    }
    open_.PushToRun(slot); // it still takes a note-off
}

void NoteGatherer::NoteOff(const MidiEvent& e, std::size_t chunk) {
    const int slot = SlotOf(e.Status & 0x0F, e.Data1);
    OpenNote note;
    const OpenNotes::Taken taken = open_.TakeEarliest(slot, note);
    if (taken != OpenNotes::Taken::Nothing) {
        endTick_ = std::max(endTick_, e.Tick);
    }
    if (taken == OpenNotes::Taken::Note) {
        Close(note, e.Tick, true, slot, chunk);
    }
}

void NoteGatherer::Close(const OpenNote& open, std::uint64_t tick, bool ended, int slot,
                         std::size_t chunk) {
    const int channel = slot / MidiKeyCount;
    BoardNote note;
    note.Index = static_cast<std::uint32_t>(chunk << SequenceBits) |
                 static_cast<std::uint32_t>(open.Sequence);
    note.Part = static_cast<std::uint16_t>(survey_.PartOf(chunk, channel));
    note.First = static_cast<std::int16_t>(open.First);
    note.Key = static_cast<std::uint8_t>(slot % MidiKeyCount);
    note.Instrument = static_cast<std::uint8_t>(
        channel == PercussionChannel ? note.Key + PercussionKeyToInstrument : open.Program);
    std::int64_t end = frame_.StepAt(tick);
    const bool lengthened = end <= open.First;
    end = lengthened ? open.First + 1 : end;
    const bool cut = end > StepCount;
    note.End = static_cast<std::int16_t>(cut ? StepCount : end);
    const bool movedEnd = !cut && (lengthened || !frame_.OnTheGrid(tick));
    note.Velocity = static_cast<std::uint8_t>(open.Velocity);
    note.Flags = static_cast<std::uint8_t>((open.StartMoved || movedEnd ? MovedFlag : 0) |
                                           (cut ? CutFlag : 0) | (ended ? 0 : UnendedFlag));
    if (const std::optional<int> dropped = contenders_.Add(note, open.FirstOfPart)) {
        Count(*dropped, &MidiPartReport::NoFreeTrack, &MidiImportReport::NoFreeTrack);
    }
}

} // namespace tolvane
