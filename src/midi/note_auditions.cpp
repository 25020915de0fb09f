/*
 * Keeps per channel and key the auditions under way and the note-ons sent, so that overlapping
 * auditions of one note share one sound.
 */
#include "midi/note_auditions.h"

namespace tolvane {

void NoteAuditions::Begin(const NoteAddress& note) {
    Struck& struck = sounding_[KeyOf(note)];
    ++struck.Pending;
    ++struck.NoteOns;
    sender_.SendNoteOn(note);
}

void NoteAuditions::End(const NoteAddress& note) {
    const auto found = sounding_.find(KeyOf(note));
    if (found == sounding_.end()) {
        return;
    }
    // An earlier audition's end leaves the note to the later one: after two Begins and one End,
    // Pending is 1 and nothing is sent.
    if (--found->second.Pending > 0) {
        return;
    }
    const int noteOffs = found->second.NoteOns;
    sounding_.erase(found);
    for (int i = 0; i < noteOffs; ++i) {
        sender_.SendNoteOff(note);
    }
}

int NoteAuditions::Sounding(const NoteAddress& note) const {
    const auto found = sounding_.find(KeyOf(note));
    return found == sounding_.end() ? 0 : found->second.Pending;
}

} // namespace tolvane
