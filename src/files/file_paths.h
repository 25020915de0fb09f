#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

// The file dialogs start with the wildcard name "*.mia" or "*.mid", and a cancelled dialog hands
// that name back. These rules turn the returned name into the path to use, or into nothing when
// the command ends there.

// Open: nothing when the name is empty or still ends with "*.mia"; otherwise the name as given.
std::optional<std::string> ProjectOpenPath(std::string_view chosen);

// Save as: as Open, and ".mia" is appended unless the name ends with exactly ".mia" (case counts:
// "song.MIA" becomes "song.MIA.mia").
std::optional<std::string> ProjectSavePath(std::string_view chosen);

// MIDI export: nothing when the name is empty or ends with "*.mid"; ".mid" appended unless the
// name ends with exactly ".mid".
std::optional<std::string> MidiExportPath(std::string_view chosen);

// Where a file dialog starts: in the folder of the song's file `songPath`, or for an untitled song
// in `lastFolder` (the folder of the file last chosen in a dialog), with `proposedName` after the
// folder when it is not empty. Empty when neither folder is known: the dialog chooses. A relative
// song path counts from the current folder.
std::string DialogStartPath(std::string_view songPath, std::string_view lastFolder,
                            std::string_view proposedName);

// The name of the song's file with `extension` in place of its own ("/home/me/tune.mia" and ".mid"
// give "tune.mid"); empty for an untitled song.
std::string SongNameWith(std::string_view songPath, std::string_view extension);

// The folder a chosen file lies in, as an absolute path: what the next dialog starts in.
std::string FolderOf(std::string_view path);

// The project named on the command line: the first argument after the program's name, as given,
// with surrounding double quotes removed when both are there. Nothing when there is no argument or
// it is empty.
std::optional<std::string> ProjectPathArgument(const std::vector<std::string>& arguments);

// MIDI import: nothing when the name is empty or still ends with "*.mid"; otherwise the name as
// given.
std::optional<std::string> MidiImportPath(std::string_view chosen);

// A name that a MIDI file goes by: ending in ".mid" or ".midi", in any case ("SONG.MID").
bool IsMidiFileName(std::string_view name);

} // namespace tolvane
