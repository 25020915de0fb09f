#pragma once

#include "midi/channel_sender.h"

#include <map>
#include <utility>

namespace tolvane {

// The notes of auditions that are still sounding. Each audition strikes a note and ends it a
// while later; the caller times that. Auditions overlap when the user chooses again before the
// last one ended, and two of them on one channel and key are one sound: it lasts until the later
// of them ends, and only then is each note-on answered by its note-off. Auditions of other notes
// end on their own.
class NoteAuditions {
public:
    explicit NoteAuditions(ChannelSender& sender) : sender_(sender) {}

    // Sends the note-on.
    void Begin(const NoteAddress& note);
    // One audition of the note is over; the last one sends every note-off the note is owed.
    void End(const NoteAddress& note);

    // How many auditions of the note are under way.
    int Sounding(const NoteAddress& note) const;

private:
    struct Struck {
        int Pending = 0; // auditions not yet over
        int NoteOns = 0; // note-ons sent since the note last fell silent
    };
    using Key = std::pair<int, int>; // channel, key

    static Key KeyOf(const NoteAddress& note) { return {note.Channel, note.Key}; }

    ChannelSender& sender_;
    std::map<Key, Struck> sounding_;
};

} // namespace tolvane
