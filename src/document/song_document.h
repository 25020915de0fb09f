#pragma once

#include "document/song_history.h"
#include "files/atomic_file.h"
#include "files/midi_import.h"
#include "files/project_file.h"
#include "song/song.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

// The song being worked on as a document: the song itself, its edit history, the path it was
// opened from or saved to, and whether it holds changes that no save holds.
//
// Every change to the song goes through Change (or a gesture): each change is one step of the
// history, marks the song unsaved and is announced to the listener, which also hears of every
// change of the document's state (a new, opened, saved or recovered song, Undo, Redo). The window
// asks the document and shows the answer; it keeps no copy of the song.
class SongDocument {
public:
    using Listener = std::function<void()>;

    explicit SongDocument(std::size_t historyLimit = 200) : history_(historyLimit) {}

    // Called after every change of the song or of its state.
    void SetListener(Listener listener) { listener_ = std::move(listener); }

    // Called with the song on screen just before a new, opened, recovered or imported song takes
    // its place, when that song differs from what a save holds: the last moment it can be kept.
    // A file that is refused replaces nothing and calls nothing.
    using ReplaceListener = std::function<void(const Song& outgoing)>;
    void SetReplaceListener(ReplaceListener listener) { replaceListener_ = std::move(listener); }

    const Song& Current() const { return song_; }
    const SongHistory& History() const { return history_; }

    // The project file the song belongs to; empty while the song is untitled.
    const std::string& Path() const { return path_; }
    bool Untitled() const { return path_.empty(); }

    // The song holds changes that no save holds, so a copy of it is worth keeping. It follows
    // Modified as each change, gesture, Undo or Redo is recorded: undoing back to the saved song
    // leaves nothing unsaved.
    bool Unsaved() const { return unsaved_; }

    // The song differs from what was last saved or opened: a new song counts as saved empty, a
    // recovered copy as never saved. Undoing back to the saved song makes it equal again.
    bool Modified() const { return !saved_ || song_ != *saved_; }

    // Counts the times the song was saved, opened, made new or recovered: each time it does, the
    // song on screen was last saved or opened (unless Untitled) at that moment.
    int Checkpoints() const { return checkpoints_; }

    // Applies `edit` to the song. When the song changed, the change is one step of the history
    // named `label` ("Cut", "Draw Note", ...), the song is unsaved and the listener hears of it.
    // While a gesture is open the change is applied and the gesture's end records it. Returns
    // whether the song changed.
    bool Change(std::string_view label, const std::function<void(Song&)>& edit);

    // The same, with changes of one `mergeKey` in a row making one step of the history (a control
    // nudged again and again, a note's velocity turned notch by notch): SongHistory::Record.
    bool ChangeMerging(std::string_view label, std::string_view mergeKey,
                       const std::function<void(Song&)>& edit);

    // A change spread over several events, such as a drag of the tempo bar: everything changed
    // from BeginGesture to EndGesture is one step named `label`. EndGesture without an open
    // gesture does nothing; it returns whether a step was recorded.
    void BeginGesture();
    bool EndGesture(std::string_view label);

    // The song as it was before the last change (after the last undone one), whole, with its tempo
    // and track instruments. False, changing nothing, when there is nothing to take back (make
    // again).
    bool Undo();
    bool Redo();

    // A new song: every cell empty, every track on instrument 0, tempo 120; untitled, nothing
    // unsaved, no history.
    void New();

    // Reads the project at `path` into a new song (a file without a tempo line keeps the current
    // tempo). Only a file read whole replaces the song: it is then the song of `path`, with no
    // history, and unsaved only when the reader replaced values to make it safe (the result's
    // repairs), so that a save writes the repaired song. A refused file leaves everything as it
    // was.
    LoadResult Open(const std::string& path);

    // Reads a kept copy of an unsaved song at `path` and puts it in place of the song as an
    // untitled song not yet saved, with no history. A refused copy leaves everything as it was.
    LoadResult Recover(const std::string& path);

    // Imports the MIDI file at `path` and puts it in place of the song as an untitled song not yet
    // saved, with no history; a song longer than the board from the bar `ask` chooses, when it is
    // given. A refused file or a cancelled import leaves everything as it was.
    MidiImportResult ImportMidi(const std::string& path, const StartBarQuestion& ask = {});

    // Writes the song to `path`; on success it is the song of `path` with nothing unsaved.
    WriteResult Save(const std::string& path);

    // Writes the song as a Standard MIDI File, `hidden` tracks without notes. The song and its
    // state stay as they are.
    WriteResult ExportMidi(const std::string& path, const TrackSet& hidden) const;

private:
    void Replace(const Song& song, std::string path, bool unsaved);
    void Announce() const;
    bool TakeFromHistory(std::optional<Song> song);

    Song song_;
    SongHistory history_;
    std::string path_;
    bool unsaved_ = false;
    std::optional<Song> gestureStart_;
    Listener listener_;
    ReplaceListener replaceListener_;
    std::optional<Song> saved_ = Song{}; // as last saved or opened; none for a recovered copy
    int checkpoints_ = 0;
};

} // namespace tolvane
