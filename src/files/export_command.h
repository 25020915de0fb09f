#pragma once

#include <ostream>
#include <string>

namespace tolvane {

// `tolvane-corlune --export-midi OUT.mid SONG.mia`: reads the project and writes its MIDI file,
// with no window and no track hidden. `out` is used as given (no extension is added). Returns the
// process exit status: 0 on success, 1 when the project cannot be read, 2 when the MIDI file
// cannot be written; on failure one line naming the file and the reason goes to `err`.
int RunExportCommand(const std::string& out, const std::string& song, std::ostream& err);

} // namespace tolvane
