#pragma once

#include <ostream>
#include <string>

namespace tolvane {

// `tolvane-corlune --import-midi IN.mid OUT.mia`: imports the MIDI file and writes the song as a
// project, with no window. `out` is used as given (no extension is added) and replaced only by a
// complete file. The import's report goes to `report`. Returns the process exit status: 0 on
// success, 1 when the MIDI file cannot be imported, 2 when the project cannot be written; on
// failure one line naming the file and the reason goes to `err`.
int RunImportCommand(const std::string& in, const std::string& out, std::ostream& report,
                     std::ostream& err);

} // namespace tolvane
