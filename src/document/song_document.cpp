/*
 * Keeps the song on screen in step with its edit history, its path and the copy last saved or
 * opened. Edits run on the live song and are recorded against a snapshot taken before them. While
 * a gesture is open, they are recorded against the gesture's starting snapshot once EndGesture
 * comes. Each recorded step, Undo, Redo, save or successful load then updates unsaved_ and calls
 * the listener. Loads go through Replace, which first hands a modified song to the replace
 * listener.
 */
#include "document/song_document.h"

#include "files/midi_export.h"

#include <utility>

namespace tolvane {

bool SongDocument::Change(std::string_view label, const std::function<void(Song&)>& edit) {
    return ChangeMerging(label, {}, edit);
}

bool SongDocument::ChangeMerging(std::string_view label, std::string_view mergeKey,
                                 const std::function<void(Song&)>& edit) {
    const Song before = song_;
    edit(song_);
    // Inside a gesture nothing is recorded or announced; the result only says whether this edit
    // changed the song.
    if (gestureStart_) {
        return song_ != before;
    }
    // When Record takes no step, as for an edit that changes nothing, the flag and the listener
    // are left alone.
    if (!history_.Record(before, song_, std::string(label), std::string(mergeKey))) {
        return false;
    }
    unsaved_ = Modified();
    Announce();
    return true;
}

void SongDocument::BeginGesture() {
    gestureStart_ = song_;
}

bool SongDocument::EndGesture(std::string_view label) {
    if (!gestureStart_) {
        return false;
    }
    // The gesture is closed before recording, so it ends even when no step is taken.
    const Song before = std::move(*gestureStart_);
    gestureStart_.reset();
    if (!history_.Record(before, song_, std::string(label))) {
        return false;
    }
    unsaved_ = Modified();
    Announce();
    return true;
}

bool SongDocument::Undo() {
    return TakeFromHistory(history_.Undo(song_));
}

bool SongDocument::Redo() {
    return TakeFromHistory(history_.Redo(song_));
}

// The song an undo or redo gave back, if any, takes the place of the one on screen.
bool SongDocument::TakeFromHistory(std::optional<Song> song) {
    if (!song) {
        return false;
    }
    song_ = std::move(*song);
    unsaved_ = Modified();
    Announce();
    return true;
}

void SongDocument::New() {
    Replace(Song{}, std::string(), false);
}

LoadResult SongDocument::Open(const std::string& path) {
    LoadResult loaded = LoadProject(path, song_.Tempo);
    if (loaded.song) {
        // A song the reader had to repair differs from its file until it is saved.
        Replace(*loaded.song, path, loaded.repairs.Any());
    }
    return loaded;
}

LoadResult SongDocument::Recover(const std::string& path) {
    LoadResult loaded = LoadProject(path, song_.Tempo);
    if (loaded.song) {
        Replace(*loaded.song, std::string(), true);
    }
    return loaded;
}

MidiImportResult SongDocument::ImportMidi(const std::string& path, const StartBarQuestion& ask) {
    MidiImportResult imported = ImportMidiFile(path, ask);
    if (imported.song) {
        Replace(*imported.song, std::string(), true);
    }
    return imported;
}

WriteResult SongDocument::Save(const std::string& path) {
    WriteResult written = SaveProject(path, song_);
    if (written) {
        path_ = path;
        unsaved_ = false;
        saved_ = song_;
        // The history is kept, so Undo can go back past the saved song and make it modified again.
        ++checkpoints_;
        Announce();
    }
    return written;
}

WriteResult SongDocument::ExportMidi(const std::string& path, const TrackSet& hidden) const {
    return tolvane::ExportMidi(path, song_, hidden);
}

// A gesture under way counts too: what it changed is not saved either.
void SongDocument::Replace(const Song& song, std::string path, bool unsaved) {
    // This is checked before song_ is overwritten; an unmodified song is not handed over.
    if (Modified() && replaceListener_) {
        replaceListener_(song_);
    }
    song_ = song;
    path_ = std::move(path);
    unsaved_ = unsaved;
    // Without a saved copy, Modified stays true until the next save.
    saved_ = unsaved ? std::nullopt : std::optional<Song>(song_);
    ++checkpoints_;
    gestureStart_.reset();
    history_.Clear();
    Announce();
}

void SongDocument::Announce() const {
    if (listener_) {
        listener_();
    }
}

} // namespace tolvane
