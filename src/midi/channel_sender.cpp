/*
 * Turns the rows, instruments and mix changes of the track in MsgTrack into short messages and
 * hands each one to the sink: timed when Due is set, at once otherwise. A row send goes through
 * AddressOfRow, which reads the track's drum state. SendProgram updates that state and counts the
 * set-up in SetUps, so for a track whose instrument changed it has to run before the notes.
 * Percussion note-ons get their velocity scaled by the track's mix volume, because every track
 * shares the percussion channel.
 */
#include "midi/channel_sender.h"

#include <algorithm>

namespace tolvane {

namespace {
// A MsgTrack outside 0..TrackCount-1 falls back to track 0, so Drum and Mix are always indexed
// within range.
int ValidTrack(int track) {
    return (track >= 0 && track < TrackCount) ? track : 0;
}
} // namespace

NoteAddress ChannelSender::AddressOfRow(int row) const {
    const int track = ValidTrack(MsgTrack);
    return AddressOf(track, Drum[track], row);
}

void ChannelSender::SendNoteOn(int row) {
    SendNoteOn(row, Velocity);
}

void ChannelSender::SendNoteOn(int row, int velocity) {
    if (IsRow(row)) {
        SendNoteOn(AddressOfRow(row), velocity);
    }
}

void ChannelSender::SendNoteOff(int row) {
    if (IsRow(row)) {
        SendNoteOff(AddressOfRow(row));
    }
}

void ChannelSender::Send(ShortMessage message) {
    // Every send of this class ends here, so a set Due applies to notes, mix changes and set-ups
    // alike.
    if (Due) {
        sink_.SendTimedMessage(message, *Due);
    } else {
        sink_.SendShortMessage(message);
    }
}

void ChannelSender::SendNoteOn(const NoteAddress& address) {
    SendNoteOn(address, Velocity);
}

void ChannelSender::SendNoteOn(const NoteAddress& address, int velocity) {
    // The velocity is clamped before the percussion scaling, so the scaling always starts from a
    // value within MinVelocity..MaxVelocity.
    velocity = std::clamp(velocity, MinVelocity, MaxVelocity);
    if (address.Channel == PercussionChannel) {
        velocity = PercussionVelocity(velocity, Mix[ValidTrack(MsgTrack)].Volume);
    }
    Send(NoteOnMessage(address.Channel, address.Key, velocity));
}

void ChannelSender::SendMixChange(int track, const TrackMix& before, const TrackMix& after) {
    // Unlike the sends addressed through MsgTrack, an out-of-range track here is dropped rather
    // than mapped to track 0.
    if (track < 0 || track >= TrackCount) {
        return;
    }
    if (after.Volume != before.Volume) {
        Send(ControlChangeMessage(track, VolumeController, after.Volume));
    }
    if (after.Pan != before.Pan) {
        Send(ControlChangeMessage(track, PanController, after.Pan));
    }
}

void ChannelSender::SendNoteOff(const NoteAddress& address) {
    Send(NoteOffMessage(address.Channel, address.Key));
}

void ChannelSender::SendProgram(int instrument) {
    if (!IsInstrument(instrument)) {
        instrument = 0;
    }
    const int track = ValidTrack(MsgTrack);
    if (!IsPercussion(instrument)) {
        // Controllers 0 and 32, both with value 0, select bank 0 (MSB, then LSB) before the
        // program change, which is the order the tests expect.
        Send(ControlChangeMessage(track, 0, 0));
        Send(ControlChangeMessage(track, 32, 0));
        Send(ProgramChangeMessage(track, instrument));
    }
    // This runs for programs too, so a track that leaves a percussion sound goes back to its own
    // channel.
    Drum[track] = DrumStateAfter(Drum[track], instrument);
    // The count goes up even when nothing was sent, as for a percussion sound.
    ++SetUps[track];
}

} // namespace tolvane
