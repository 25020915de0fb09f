#include "files/midi_export.h"

#include "song/track_stepper.h"

#include <algorithm>
#include <initializer_list>

namespace tolvane {
namespace {

constexpr std::uint8_t NoteOffStatus = 0x80;
constexpr std::uint8_t NoteOnStatus = 0x90;
constexpr std::uint8_t ProgramStatus = 0xC0;
constexpr std::uint8_t NoteOnVelocity = 0x7F;

void Append(std::vector<std::uint8_t>& out, std::initializer_list<std::uint8_t> bytes) {
    out.insert(out.end(), bytes);
}

void AppendChunkName(std::vector<std::uint8_t>& out) {
    Append(out, {'M', 'T', 'r', 'k'});
}

// Stores a chunk's 32-bit big-endian length in the four bytes before `dataStart`.
void PatchChunkLength(std::vector<std::uint8_t>& out, std::size_t dataStart) {
    const auto length = static_cast<std::uint32_t>(out.size() - dataStart);
    for (int i = 0; i < 4; ++i) {
        out[dataStart - 4 + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(length >> (24 - 8 * i));
    }
}

void AppendHeaderAndTempoChunk(std::vector<std::uint8_t>& out, int tempo) {
    Append(out, {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 9, 0, TicksPerQuarter});
    const auto microsPerQuarter =
        static_cast<std::uint32_t>(60'000'000 / std::clamp(tempo, MinTempo, MaxTempo));
    AppendChunkName(out);
    Append(out, {0, 0, 0, 0x13});
    Append(out, {0, 0xFF, 0x51, 0x03, static_cast<std::uint8_t>(microsPerQuarter >> 16),
                 static_cast<std::uint8_t>(microsPerQuarter >> 8),
                 static_cast<std::uint8_t>(microsPerQuarter)});
    Append(out, {0, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08}); // 4/4, 24 clocks, 8 32nds
    Append(out, {0, 0xFF, 0x2F, 0x00});
}

// Writes one track's chunk. `drum` is the percussion state the chunk starts from and, on return,
// the state it ends with: like the live channel state it is not reset between tracks, which only
// shows for a note-off without a note-on (a continuation at step 0 in a foreign file).
void AppendTrackChunk(std::vector<std::uint8_t>& out, const Song& song, int track, bool hidden,
                      int closingStep, DrumState& drum) {
    AppendChunkName(out);
    Append(out, {0, 0, 0, 0});
    const std::size_t dataStart = out.size();

    int lastEventStep = 0;
    const auto appendEvent = [&](int step, std::initializer_list<std::uint8_t> event) {
        AppendVariableLength(out,
                             static_cast<std::uint32_t>((step - lastEventStep) * TicksPerStep));
        Append(out, event);
        lastEventStep = step;
    };

    if (!hidden) {
        TrackStepper stepper(track);
        stepper.Reset(drum);
        for (int s = 0; s <= closingStep; ++s) {
            const StepEvents events =
                s < closingStep ? stepper.Step(song.NoteGrid[track][s], song.InstGrid[track][s])
                                : stepper.Close();
            // A percussion sound needs no program: its notes go to the percussion channel.
            if (events.Program && !IsPercussion(*events.Program)) {
                appendEvent(s, {static_cast<std::uint8_t>(ProgramStatus | track),
                                static_cast<std::uint8_t>(*events.Program)});
            }
            if (events.NoteOff) {
                appendEvent(s, {static_cast<std::uint8_t>(NoteOffStatus | events.NoteOff->Channel),
                                static_cast<std::uint8_t>(events.NoteOff->Key), 0});
            }
            if (events.NoteOn) {
                appendEvent(s, {static_cast<std::uint8_t>(NoteOnStatus | events.NoteOn->Channel),
                                static_cast<std::uint8_t>(events.NoteOn->Key), NoteOnVelocity});
            }
        }
        drum = stepper.Drum();
    }
    appendEvent(closingStep, {0xFF, 0x2F, 0x00});
    PatchChunkLength(out, dataStart);
}

} // namespace

void AppendVariableLength(std::vector<std::uint8_t>& out, std::uint32_t value) {
    std::uint8_t groups[5];
    int count = 0;
    do {
        groups[count++] = static_cast<std::uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (count > 1) {
        out.push_back(static_cast<std::uint8_t>(groups[--count] | 0x80));
    }
    out.push_back(groups[0]);
}

std::vector<std::uint8_t> BuildMidiFile(const Song& song, const TrackSet& hidden) {
    std::vector<std::uint8_t> out;
    out.reserve(1024);
    AppendHeaderAndTempoChunk(out, song.Tempo);
    const int closingStep = FindSongEnd(song, hidden) + 1;
    DrumState drum;
    for (int t = 0; t < TrackCount; ++t) {
        AppendTrackChunk(out, song, t, hidden[t], closingStep, drum);
    }
    return out;
}

WriteResult ExportMidi(const std::string& path, const Song& song, const TrackSet& hidden) {
    return WriteFileAtomically(path, BuildMidiFile(song, hidden));
}

} // namespace tolvane
