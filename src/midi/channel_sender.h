#pragma once

#include "midi/short_message.h"
#include "song/track_mix.h"
#include "song/track_stepper.h"

#include <array>
#include <chrono>
#include <optional>

namespace tolvane {

// The live sends of every track: a track plays on the channel of its number, or on the percussion
// channel with one fixed key while its instrument is a percussion sound. Callers set MsgTrack to
// the track they address before each send.
class ChannelSender {
public:
    explicit ChannelSender(ShortMessageSink& sink) : sink_(sink) {}

    int MsgTrack = 0;
    int Velocity = 127; // of the note-ons that name no velocity of their own
    // Each track's mix: a track's percussion notes strike with their velocity scaled by its
    // volume (PercussionVelocity), since the percussion channel is every track's.
    SongMix Mix{};
    std::array<DrumState, TrackCount> Drum{}; // DrumFlag and DrumNote of each track
    // How many instrument set-ups each track has had, so that a caller can tell which tracks were
    // set up after a given moment.
    std::array<unsigned, TrackCount> SetUps{};
    // Play sets the due time of the step it sends; every send then carries it. Unset: the sends
    // are live and go at once.
    std::optional<std::chrono::steady_clock::time_point> Due;

    // Note-on and note-off for a row (MIDI note 127 - row) on track MsgTrack's channel, or its
    // percussion key on channel 9.
    void SendNoteOn(int row);
    void SendNoteOff(int row);

    // Instrument set-up of track MsgTrack: bank select 0 (MSB, LSB) and the program change on the
    // track's channel for a program; for a percussion sound nothing is sent and the track switches
    // to its key on channel 9.
    void SendProgram(int instrument);

    // Where a note of a row on track MsgTrack sounds now.
    NoteAddress AddressOfRow(int row) const;

    void SendNoteOn(const NoteAddress& address);
    void SendNoteOff(const NoteAddress& address);
    // A note-on of track MsgTrack with a velocity of its own (1..127).
    void SendNoteOn(const NoteAddress& address, int velocity);
    void SendNoteOn(int row, int velocity);

    // Controller 7 (volume) and 10 (pan) on `track`'s own channel for each of the two that
    // differs between `before` and `after`; from the defaults, those not at their default.
    void SendMixChange(int track, const TrackMix& before, const TrackMix& after);

    ShortMessageSink& Sink() { return sink_; }

private:
    void Send(ShortMessage message);

    ShortMessageSink& sink_;
};

} // namespace tolvane
