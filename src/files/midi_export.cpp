#include "files/midi_export.h"

#include "song/track_stepper.h"

#include <algorithm>
#include <initializer_list>

namespace tolvane {
namespace {

constexpr std::uint8_t NoteOffStatus = 0x80;
constexpr std::uint8_t NoteOnStatus = 0x90;
constexpr std::uint8_t ControlStatus = 0xB0;
constexpr std::uint8_t ProgramStatus = 0xC0;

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

// Whether any note of the track before `closingStep` plays a program, on the track's own channel.
bool PlaysAProgram(const Song& song, int track, int closingStep) {
    for (int s = 0; s < closingStep; ++s) {
        const int instrument = song.InstGrid[track][s];
        if (ClassOf(song.NoteGrid[track][s]) == CellClass::Start &&
            !(IsInstrument(instrument) && IsPercussion(instrument))) {
            return true;
        }
    }
    return false;
}

// Writes one track's chunk. `drum` is the percussion state the chunk starts from and, on return,
// the state it ends with: like the live channel state it is not reset between tracks, which only
// shows for a note-off without a note-on (a continuation at step 0 in a foreign file).
//
// A track's volume and pan not at their defaults come first, at tick 0, on the track's own channel
// when any of its notes plays there; its percussion notes take its volume into their velocity, as
// in live play.
void AppendTrackChunk(std::vector<std::uint8_t>& out, const Song& song, int track, bool hidden,
                      int closingStep, DrumState& drum) {
    AppendChunkName(out);
    Append(out, {0, 0, 0, 0});
    const std::size_t dataStart = out.size();

    // An odd step's events come as many ticks late as the swing makes it sound late.
    std::int64_t lastEventTick = 0;
    const auto appendEvent = [&](int step, std::initializer_list<std::uint8_t> event) {
        const std::int64_t tick =
            std::int64_t{step} * TicksPerStep + SwingDelay(step, song.Swing, TicksPerStep);
        AppendVariableLength(out, static_cast<std::uint32_t>(tick - lastEventTick));
        Append(out, event);
        lastEventTick = tick;
    };

    if (!hidden && PlaysAProgram(song, track, closingStep)) {
        const TrackMix& mix = song.Mix[track];
        const auto channel = static_cast<std::uint8_t>(ControlStatus | track);
        if (mix.Volume != DefaultVolume) {
            appendEvent(0, {channel, VolumeController, mix.Volume});
        }
        if (mix.Pan != CentrePan) {
            appendEvent(0, {channel, PanController, mix.Pan});
        }
    }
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
                int velocity = std::clamp<int>(song.VelGrid[track][s], MinVelocity, MaxVelocity);
                if (events.NoteOn->Channel == PercussionChannel) {
                    velocity = PercussionVelocity(velocity, song.Mix[track].Volume);
                }
                appendEvent(s, {static_cast<std::uint8_t>(NoteOnStatus | events.NoteOn->Channel),
                                static_cast<std::uint8_t>(events.NoteOn->Key),
                                static_cast<std::uint8_t>(velocity)});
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
    // A track muted, or silenced by another's solo, is left out as a hidden one is.
    const TrackSet silenced = SilencedTracks(song.Mix, hidden);
    const int closingStep = FindSongEnd(song, silenced) + 1;
    DrumState drum;
    for (int t = 0; t < TrackCount; ++t) {
        AppendTrackChunk(out, song, t, silenced[t], closingStep, drum);
    }
    return out;
}

WriteResult ExportMidi(const std::string& path, const Song& song, const TrackSet& hidden) {
    return WriteFileAtomically(path, BuildMidiFile(song, hidden));
}

} // namespace tolvane
