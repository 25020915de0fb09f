#include "files/import_command.h"

#include "files/midi_import.h"
#include "files/project_file.h"

namespace tolvane {

int RunImportCommand(const std::string& in, const std::string& out, std::ostream& report,
                     std::ostream& err) {
    const MidiImportResult imported = ImportMidiFile(in);
    if (!imported.song) {
        err << "tolvane-corlune: cannot import " << in << ": " << imported.error << '\n';
        return 1;
    }
    const WriteResult written = SaveProject(out, *imported.song);
    if (!written) {
        err << "tolvane-corlune: cannot write " << out << ": " << written.Error << '\n';
        return 2;
    }
    report << ReportText(imported.report) << '\n';
    return 0;
}

} // namespace tolvane
