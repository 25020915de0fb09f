#include "midi/channel_sender.h"

namespace tolvane {

namespace {
int ValidTrack(int track) {
    return (track >= 0 && track < TrackCount) ? track : 0;
}
} // namespace

NoteAddress ChannelSender::AddressOfRow(int row) const {
    const int track = ValidTrack(MsgTrack);
    return AddressOf(track, Drum[track], row);
}

void ChannelSender::SendNoteOn(int row) {
    if (IsRow(row)) {
        SendNoteOn(AddressOfRow(row));
    }
}

void ChannelSender::SendNoteOff(int row) {
    if (IsRow(row)) {
        SendNoteOff(AddressOfRow(row));
    }
}

void ChannelSender::Send(ShortMessage message) {
    if (Due) {
        sink_.SendTimedMessage(message, *Due);
    } else {
        sink_.SendShortMessage(message);
    }
}

void ChannelSender::SendNoteOn(const NoteAddress& address) {
    Send(NoteOnMessage(address.Channel, address.Key, Velocity));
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
        Send(ControlChangeMessage(track, 0, 0));
        Send(ControlChangeMessage(track, 32, 0));
        Send(ProgramChangeMessage(track, instrument));
    }
    Drum[track] = DrumStateAfter(Drum[track], instrument);
    ++SetUps[track];
}

} // namespace tolvane
