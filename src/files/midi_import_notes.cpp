#include "files/midi_import_notes.h"

#include <algorithm>

namespace tolvane {
namespace {

constexpr std::uint8_t FirstFlag = 0x40; // the first note of an owning part at its step
constexpr std::uint8_t RunFlag = 0x80;
constexpr int PlayVelocity = 127; // what play and the export strike every note with

// Of the notes of one chunk, channel and key starting at one step, only this many can matter:
// their note-offs end them in order, so each ends no earlier than the one before, and of the
// leftovers starting at a step at most eight are placed (one may go to its part's own track).
constexpr int KeptAtOneStep = TrackCount + 1;

int SlotOf(int channel, int key) {
    return channel * MidiKeyCount + key;
}

} // namespace

NoteGatherer::NoteGatherer(const MidiSurvey& survey, const BoardFrame& frame,
                           const ProgramTimeline& programs, Contenders& contenders,
                           MidiImportReport& report)
    : survey_(survey), frame_(frame), programs_(programs), contenders_(contenders), report_(report),
      slots_(MidiChannelCount * MidiKeyCount) {}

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
    CloseChunk(chunk, reader.Tick());
}

void NoteGatherer::Push(Slot& slot, const OpenNote& note) {
    std::uint32_t node = freeNodes_;
    if (node != NoNode) {
        freeNodes_ = nodes_[node].Next;
        nodes_[node] = {note, NoNode};
    } else {
        node = static_cast<std::uint32_t>(nodes_.size());
        nodes_.push_back({note, NoNode});
    }
    (slot.Tail == NoNode ? slot.Head : nodes_[slot.Tail].Next) = node;
    slot.Tail = node;
}

NoteGatherer::OpenNote NoteGatherer::Pop(Slot& slot) {
    const std::uint32_t node = slot.Head;
    const OpenNote note = nodes_[node].Note;
    slot.Head = nodes_[node].Next;
    if (slot.Head == NoNode) {
        slot.Tail = NoNode;
    }
    nodes_[node].Next = freeNodes_;
    freeNodes_ = node;
    return note;
}

void NoteGatherer::Count(int part, int MidiPartReport::*field, int MidiImportReport::*total) {
    ++(report_.Parts[static_cast<std::size_t>(part)].*field);
    ++(report_.*total);
}

void NoteGatherer::NoteOn(const MidiEvent& e, std::size_t chunk, int ownProgram) {
    const int channel = e.Status & 0x0F;
    const int key = e.Data1;
    const int part = survey_.PartOf(chunk, channel);
    ++report_.Parts[static_cast<std::size_t>(part)].Notes;
    ++report_.NotesRead;
    const std::uint32_t index = index_++;
    lastStartTick_ = std::max(lastStartTick_, e.Tick);
    const std::int64_t step = frame_.StepAt(e.Tick);
    if (step >= 0 && (!firstTick_ || e.Tick < *firstTick_)) {
        firstTick_ = e.Tick;
    }
    const bool percussion = channel == PercussionChannel;
    Slot& slot = slots_[static_cast<std::size_t>(SlotOf(channel, key))];
    if (!slot.Touched) {
        slot.Touched = true;
        touched_.push_back(SlotOf(channel, key));
    }
    int MidiPartReport::*dropped = nullptr;
    int MidiImportReport::*total = nullptr;
    if (step < 0) {
        dropped = &MidiPartReport::BeforeStart;
        total = &MidiImportReport::BeforeStart;
    } else if (step > LastGridStep) {
        dropped = &MidiPartReport::AfterBoard;
        total = &MidiImportReport::BeyondLastStep;
    } else if (percussion && (key < FirstPercussionKey || key > LastPercussionKey)) {
        dropped = &MidiPartReport::PercussionUnknown;
        total = &MidiImportReport::PercussionUnknown;
    } else if (slot.TailStep == step && slot.TailCount >= KeptAtOneStep) {
        dropped = &MidiPartReport::NoFreeTrack;
        total = &MidiImportReport::NoFreeTrack;
    }
    if (dropped != nullptr) {
        Count(part, dropped, total);
        if (slot.Tail != NoNode && (nodes_[slot.Tail].Note.Flags & RunFlag) != 0) {
            ++nodes_[slot.Tail].Note.Index;
        } else {
            Push(slot, {1, 0, 0, RunFlag});
        }
        return;
    }
    slot.TailCount = slot.TailStep == step ? slot.TailCount + 1 : 1;
    slot.TailStep = step;
    OpenNote open{index, static_cast<std::int16_t>(step), 0, 0};
    open.Instrument = static_cast<std::uint8_t>(
        percussion ? key + PercussionKeyToInstrument
                   : programs_.ProgramAt(channel, chunk, e.Tick, ownProgram));
    open.Flags = static_cast<std::uint8_t>(
        (frame_.OnTheGrid(e.Tick) ? 0 : MovedFlag) | (e.Data2 != PlayVelocity ? SoftFlag : 0) |
        (contenders_.TakeFirst(part, static_cast<int>(step)) ? FirstFlag : 0));
    Push(slot, open);
}

void NoteGatherer::NoteOff(const MidiEvent& e, std::size_t chunk) {
    const int slotIndex = SlotOf(e.Status & 0x0F, e.Data1);
    Slot& slot = slots_[static_cast<std::size_t>(slotIndex)];
    if (slot.Head == NoNode) {
        return; // it ends no note
    }
    endTick_ = std::max(endTick_, e.Tick);
    OpenNote& head = nodes_[slot.Head].Note;
    if ((head.Flags & RunFlag) != 0) {
        if (--head.Index == 0) {
            Pop(slot);
        }
        return;
    }
    Close(Pop(slot), e.Tick, true, slotIndex, chunk);
}

void NoteGatherer::Close(const OpenNote& open, std::uint64_t tick, bool ended, int slot,
                         std::size_t chunk) {
    const int channel = slot / MidiKeyCount;
    BoardNote note;
    note.Index = open.Index;
    note.Part = static_cast<std::uint16_t>(survey_.PartOf(chunk, channel));
    note.First = open.First;
    note.Key = static_cast<std::uint8_t>(slot % MidiKeyCount);
    note.Instrument = open.Instrument;
    std::int64_t end = frame_.StepAt(tick);
    const bool lengthened = end <= open.First;
    end = lengthened ? open.First + 1 : end;
    const bool cut = end > StepCount;
    note.End = static_cast<std::int16_t>(cut ? StepCount : end);
    const bool movedEnd = !cut && (lengthened || !frame_.OnTheGrid(tick));
    note.Flags = static_cast<std::uint8_t>((open.Flags & (MovedFlag | SoftFlag)) |
                                           (movedEnd ? MovedFlag : 0) | (cut ? CutFlag : 0) |
                                           (ended ? 0 : UnendedFlag));
    if (const std::optional<int> dropped = contenders_.Add(note, (open.Flags & FirstFlag) != 0)) {
        Count(*dropped, &MidiPartReport::NoFreeTrack, &MidiImportReport::NoFreeTrack);
    }
}

void NoteGatherer::CloseChunk(std::size_t chunk, std::uint64_t tick) {
    for (const int index : touched_) {
        Slot& slot = slots_[static_cast<std::size_t>(index)];
        while (slot.Head != NoNode) {
            const OpenNote open = Pop(slot);
            endTick_ = std::max(endTick_, tick);
            if ((open.Flags & RunFlag) == 0) {
                Close(open, tick, false, index, chunk);
            }
        }
        slot = Slot{};
    }
    touched_.clear();
}

} // namespace tolvane
