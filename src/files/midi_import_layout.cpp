#include "files/midi_import_layout.h"

#include <algorithm>
#include <bit>
#include <tuple>

namespace tolvane {
namespace {

// Which steps each track holds, a word of 64 steps at a time, and the song it writes the notes
// into.
class Board {
public:
    explicit Board(Song& song) : song_(song) {}

    // Whether `track` holds no note at steps first..end - 1.
    bool Free(int track, int first, int end) const {
        for (int s = first; s < end;) {
            const int bit = s % WordSteps;
            const int count = std::min(WordSteps - bit, end - s);
            const std::uint64_t steps =
                (count == WordSteps ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1) << bit;
            if ((Words(track)[static_cast<std::size_t>(s / WordSteps)] & steps) != 0) {
                return false;
            }
            s += count;
        }
        return true;
    }

    // The step after the last note of `track` that ends by `step`; 0 when none does.
    int EndBefore(int track, int step) const {
        for (int w = (step - 1) / WordSteps; step > 0 && w >= 0; --w) {
            std::uint64_t word = Words(track)[static_cast<std::size_t>(w)];
            if (w == (step - 1) / WordSteps) {
                const int bits = (step - 1) % WordSteps + 1;
                word &= bits == WordSteps ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
            }
            if (word != 0) {
                return w * WordSteps + (WordSteps - std::countl_zero(word));
            }
        }
        return 0;
    }

    // Rows: 127 - key; every cell of the note carries its instrument and velocity.
    void Put(int track, const BoardNote& note) {
        const int row = RowCount - 1 - note.Key;
        for (int s = note.First; s < note.End; ++s) {
            song_.NoteGrid[track][s] = s == note.First ? StartCell(row) : ContinuationCell(row);
            song_.InstGrid[track][s] = static_cast<Cell>(note.Instrument);
            song_.VelGrid[track][s] = note.Velocity;
            Words(track)[static_cast<std::size_t>(s / WordSteps)] |= std::uint64_t{1}
                                                                     << (s % WordSteps);
        }
    }

    bool Holds(int track) const {
        const auto& words = Words(track);
        return std::any_of(words.begin(), words.end(),
                           [](std::uint64_t word) { return word != 0; });
    }

private:
    static constexpr int WordSteps = 64;
    using TrackWords = std::array<std::uint64_t, (StepCount + WordSteps - 1) / WordSteps>;
    TrackWords& Words(int track) { return taken_[static_cast<std::size_t>(track)]; }
    const TrackWords& Words(int track) const { return taken_[static_cast<std::size_t>(track)]; }

    Song& song_;
    std::array<TrackWords, TrackCount> taken_{};
};

// The order leftovers are laid out in; among the notes of one step, the order of the best.
auto LeftoverKey(const BoardNote& n) {
    return std::make_tuple(n.End, n.First, n.Part, n.Index);
}

bool Before(const BoardNote& a, const BoardNote& b) {
    return LeftoverKey(a) < LeftoverKey(b);
}

// The track a leftover goes to: free over its steps, one no part owns if any, then the best fit,
// then the lowest; none when no track is free.
std::optional<int> TrackFor(const Board& board, const BoardNote& note, int owningParts) {
    std::optional<int> best;
    std::tuple<bool, int> bestRank;
    for (int t = 0; t < TrackCount; ++t) {
        if (!board.Free(t, note.First, note.End)) {
            continue;
        }
        const std::tuple<bool, int> rank(t >= owningParts, board.EndBefore(t, note.First));
        if (!best || rank > bestRank) {
            best = t;
            bestRank = rank;
        }
    }
    return best;
}

void Place(Board& board, int track, const BoardNote& note, MidiImportReport& report) {
    board.Put(track, note);
    ++report.NotesImported;
    report.MovedToGrid += (note.Flags & MovedFlag) != 0 ? 1 : 0;
    report.CutAtLastStep += (note.Flags & CutFlag) != 0 ? 1 : 0;
    report.Unended += (note.Flags & UnendedFlag) != 0 ? 1 : 0;
    MidiPartReport& part = report.Parts[note.Part];
    ++part.Kept;
    if (track != part.Track) {
        ++part.KeptElsewhere;
        part.OtherTracks = static_cast<std::uint8_t>(part.OtherTracks | 1u << track);
    }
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

} // namespace

Contenders::Contenders(int owningParts)
    : owningParts_(std::min(owningParts, TrackCount)), steps_(StepCount) {}

bool Contenders::TakeFirst(int part, int step) {
    if (part >= owningParts_) {
        return false;
    }
    std::uint8_t& taken = steps_[static_cast<std::size_t>(step)].Taken;
    const auto bit = static_cast<std::uint8_t>(1u << part);
    if ((taken & bit) != 0) {
        return false;
    }
    taken = static_cast<std::uint8_t>(taken | bit);
    return true;
}

std::optional<int> Contenders::Add(const BoardNote& note, bool first) {
    StepNotes& at = steps_[static_cast<std::size_t>(note.First)];
    if (first) {
        at.First[note.Part] = note;
        return std::nullopt;
    }
    BoardNote* const begin = at.Others.data();
    if (at.OtherCount == Kept && !Before(note, at.Others[Kept - 1])) {
        return note.Part;
    }
    std::optional<int> displaced;
    if (at.OtherCount == Kept) {
        displaced = at.Others[Kept - 1].Part;
        --at.OtherCount;
    }
    BoardNote* const place = std::upper_bound(begin, begin + at.OtherCount, note, Before);
    std::move_backward(place, begin + at.OtherCount, begin + at.OtherCount + 1);
    *place = note;
    ++at.OtherCount;
    return displaced;
}

void Contenders::LayOut(Song& song, MidiImportReport& report) const {
    Board board(song);
    std::vector<BoardNote> leftovers;
    for (int p = 0; p < owningParts_; ++p) {
        int free = 0; // the first step after the part's last note on its own track
        for (const StepNotes& at : steps_) {
            if (const std::optional<BoardNote>& note = at.First[static_cast<std::size_t>(p)]) {
                if (note->First >= free) {
                    Place(board, p, *note, report);
                    free = note->End;
                } else {
                    leftovers.push_back(*note);
                }
            }
        }
    }
    for (const StepNotes& at : steps_) {
        leftovers.insert(leftovers.end(), at.Others.begin(), at.Others.begin() + at.OtherCount);
    }
    std::sort(leftovers.begin(), leftovers.end(), Before);
    for (const BoardNote& note : leftovers) {
        if (const std::optional<int> track = TrackFor(board, note, owningParts_)) {
            Place(board, *track, note, report);
        } else {
            ++report.NoFreeTrack;
            ++report.Parts[note.Part].NoFreeTrack;
        }
    }
    TakeTrackInstruments(board, song, report);
}

} // namespace tolvane
