/*
 * Keeps the notes waiting for note-offs as linked queues, one per channel and key, threaded
 * through fixed blocks of 64-bit nodes with velocities in a parallel byte array. Push and
 * PushToRun add at a queue's tail through Append, which reuses freed nodes before growing;
 * TakeEarliest takes the head and RemoveHead returns its node to the free list.
 */
#include "files/midi_import_open_notes.h"

namespace tolvane {
namespace {

// Sequence takes bits 0..14, program 15..21 and the two flags bits 22 and 23: 24 bits, within the
// node's 29-bit payload.
constexpr int SequenceBits = 15;
constexpr int ProgramBits = 7;
constexpr std::uint32_t FirstOfPartBit = 1u << (SequenceBits + ProgramBits);
constexpr std::uint32_t StartMovedBit = FirstOfPartBit << 1;

std::uint32_t Packed(const OpenNote& note) {
    return static_cast<std::uint32_t>(note.Sequence) |
           static_cast<std::uint32_t>(note.Program) << SequenceBits |
           (note.FirstOfPart ? FirstOfPartBit : 0) | (note.StartMoved ? StartMovedBit : 0);
}

OpenNote Unpacked(std::uint32_t first, std::uint32_t payload) {
    OpenNote note;
    note.First = static_cast<int>(first);
    note.Sequence = static_cast<int>(payload & ((1u << SequenceBits) - 1));
    note.Program = static_cast<int>(payload >> SequenceBits & ((1u << ProgramBits) - 1));
    note.FirstOfPart = (payload & FirstOfPartBit) != 0;
    note.StartMoved = (payload & StartMovedBit) != 0;
    return note;
}

} // namespace

OpenNotes::OpenNotes() : queues_(Slots) {}

std::uint32_t OpenNotes::Append(int slot, const Node& node) {
    // Freed nodes are reused first, so memory follows the most notes open at once rather than all
    // notes read.
    std::uint32_t index = free_;
    if (index != NoNode) {
        free_ = At(index).Next();
    } else {
        // A node block and a velocity block are added together, so VelocityAt is valid for every
        // index At is.
        if (size_ % BlockSize == 0) {
            blocks_.push_back(std::make_unique<Node[]>(BlockSize));
            velocities_.push_back(std::make_unique<std::uint8_t[]>(BlockSize));
        }
        index = size_++;
    }
    // The node's constructor sets Next to NoNode, clearing the free-list link a reused node still
    // holds.
    At(index) = node;
    Queue& queue = queues_[static_cast<std::size_t>(slot)];
    if (queue.Tail == NoNode) {
        queue.Head = index;
    } else {
        At(queue.Tail).SetNext(index);
    }
    queue.Tail = index;
    // A slot enters used_ once until Drain clears it, so Drain visits only queues written since.
    if (!queue.Used) {
        queue.Used = true;
        used_.push_back(slot);
    }
    return index;
}

void OpenNotes::Push(int slot, const OpenNote& note) {
    const std::uint32_t index =
        Append(slot, Node(static_cast<std::uint32_t>(note.First), Packed(note)));
    VelocityAt(index) = static_cast<std::uint8_t>(note.Velocity);
}

void OpenNotes::PushToRun(int slot) {
    const Queue& queue = queues_[static_cast<std::size_t>(slot)];
    // Only a run at the tail grows, so note-offs still meet notes and runs in start order: drop,
    // drop, keep, drop gives run(2), note, run(1).
    if (queue.Tail != NoNode && At(queue.Tail).First() == RunMark) {
        At(queue.Tail).SetPayload(At(queue.Tail).Payload() + 1);
        return;
    }
    Append(slot, Node(RunMark, 1));
}

void OpenNotes::RemoveHead(Queue& queue) {
    const std::uint32_t index = queue.Head;
    queue.Head = At(index).Next();
    if (queue.Head == NoNode) {
        queue.Tail = NoNode;
    }
    At(index).SetNext(free_);
    free_ = index;
}

OpenNotes::Taken OpenNotes::TakeEarliest(int slot, OpenNote& note) {
    Queue& queue = queues_[static_cast<std::size_t>(slot)];
    if (queue.Head == NoNode) {
        return Taken::Nothing;
    }
    Node& head = At(queue.Head);
    // A run at the head takes one note-off per call and leaves the queue when its count reaches
    // zero.
    if (head.First() == RunMark) {
        head.SetPayload(head.Payload() - 1);
        if (head.Payload() == 0) {
            RemoveHead(queue);
        }
        return Taken::FromRun;
    }
    note = Unpacked(head.First(), head.Payload());
    note.Velocity = VelocityAt(queue.Head);
    RemoveHead(queue);
    return Taken::Note;
}

} // namespace tolvane
