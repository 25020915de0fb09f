#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace tolvane {

// A note of the chunk being read that waits for its note-off.
struct OpenNote {
    int First = 0;    // its step, 0..1000
    int Sequence = 0; // its place among the notes of its chunk kept open at that step, 0..32767
    int Program = 0;  // its channel's program at its start
    int Velocity = 0; // 1..127
    // Whether it is the first of a part that owns a track at its step, and started between two
    // steps.
    bool FirstOfPart = false;
    bool StartMoved = false;
};

// The notes waiting for their note-offs, a queue for each channel and key, earliest first. Beside
// the notes a queue holds runs of notes sure not to go on the board, which only wait to take their
// note-offs. A note costs 9 bytes (its velocity beside the rest), a run as many: a file of notes
// that never end uses little more memory than its size.
class OpenNotes {
public:
    static constexpr int Slots = 16 * 128; // channel x 128 + key

    OpenNotes();

    void Push(int slot, const OpenNote& note);
    // Adds a note to the run at the end of the queue, or begins one there.
    void PushToRun(int slot);

    enum class Taken { Nothing, FromRun, Note };
    // Takes the earliest: a note of the run at the head, or the note there (into `note`).
    Taken TakeEarliest(int slot, OpenNote& note);

    // Empties every queue, handing the notes to `take(slot, note)` earliest first; the runs go.
    // Whether any queue held a note or a run.
    template <typename F> bool Drain(F&& take) {
        bool held = false;
        for (const int slot : used_) {
            OpenNote note;
            Taken taken;
            while ((taken = TakeEarliest(slot, note)) != Taken::Nothing) {
                held = true;
                if (taken == Taken::Note) {
                    take(slot, note);
                }
            }
            queues_[static_cast<std::size_t>(slot)].Used = false;
        }
        used_.clear();
        return held;
    }

private:
    static constexpr std::uint32_t NoNode = (1u << 25) - 1;  // more than any file has notes
    static constexpr std::uint32_t RunMark = (1u << 10) - 1; // a step no note starts at

    // A note or a run in 64 bits: the index of the next in its queue (25 bits), the note's step
    // or RunMark (10 bits), a note's sequence, program and flags or a run's count (29 bits).
    class Node {
    public:
        Node() = default;
        Node(std::uint32_t first, std::uint32_t payload)
            : bits_(NoNode | std::uint64_t{first} << FirstShift |
                    std::uint64_t{payload} << PayloadShift) {}
        std::uint32_t Next() const { return static_cast<std::uint32_t>(bits_ & NoNode); }
        void SetNext(std::uint32_t next) { bits_ = (bits_ & ~std::uint64_t{NoNode}) | next; }
        std::uint32_t First() const {
            return static_cast<std::uint32_t>(bits_ >> FirstShift & RunMark);
        }
        std::uint32_t Payload() const { return static_cast<std::uint32_t>(bits_ >> PayloadShift); }
        void SetPayload(std::uint32_t payload) {
            bits_ = (bits_ & ((std::uint64_t{1} << PayloadShift) - 1)) | std::uint64_t{payload}
                                                                             << PayloadShift;
        }

    private:
        static constexpr int FirstShift = 25;
        static constexpr int PayloadShift = 35;
        std::uint64_t bits_ = NoNode;
    };

    struct Queue {
        std::uint32_t Head = NoNode;
        std::uint32_t Tail = NoNode;
        bool Used = false;
    };

    Node& At(std::uint32_t index) { return blocks_[index / BlockSize][index % BlockSize]; }
    std::uint8_t& VelocityAt(std::uint32_t index) {
        return velocities_[index / BlockSize][index % BlockSize];
    }
    std::uint32_t Append(int slot, const Node& node);
    void RemoveHead(Queue& queue);

    // The nodes in blocks that never move: growing costs no copy and no second buffer.
    static constexpr std::uint32_t BlockSize = 8192;
    std::vector<std::unique_ptr<Node[]>> blocks_;
    std::vector<std::unique_ptr<std::uint8_t[]>> velocities_; // of the notes, beside blocks_
    std::uint32_t size_ = 0;
    std::uint32_t free_ = NoNode; // nodes no queue holds, linked through Next
    std::vector<Queue> queues_;
    std::vector<int> used_;
};

} // namespace tolvane
