#pragma once

#include "files/midi_import.h"

#include <optional>
#include <ostream>
#include <span>
#include <string>

namespace tolvane {

// What `tolvane-corlune --import-midi IN.mid OUT.mia [--from-bar N]` was asked for; the option
// may stand anywhere after --import-midi.
struct ImportArguments {
    std::string In;
    std::string Out;
    MidiImportOptions Options;
};

struct ParsedImportArguments {
    std::optional<ImportArguments> Arguments;
    // Why the words were refused, one line without the program's name; empty when they were not.
    std::string Error;
    // The words do not have the command's form at all (not two files, an unknown option): the
    // caller shows the usage.
    bool ShowUsage = false;
};

// Reads the words after `--import-midi`.
ParsedImportArguments ParseImportArguments(std::span<const std::string> words);

// Imports the MIDI file and writes the song as a project, with no window. `Out` is used as given
// (no extension is added) and replaced only by a complete file. The import's report goes to
// `report`. Returns the process exit status: 0 on success, 1 when the MIDI file cannot be
// imported, 2 when the project cannot be written; on failure one line naming the file and the
// reason goes to `err`.
int RunImportCommand(const ImportArguments& arguments, std::ostream& report, std::ostream& err);

} // namespace tolvane
