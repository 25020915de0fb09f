/*
 * Loads the project with the default tempo, reports any repairs on `err` while still exporting,
 * and writes the MIDI file with an empty TrackSet so that no track is left out.
 */
#include "files/export_command.h"

#include "files/midi_export.h"
#include "files/project_file.h"

namespace tolvane {

int RunExportCommand(const std::string& out, const std::string& song, std::ostream& err) {
    const LoadResult loaded = LoadProject(song, DefaultTempo);
    if (!loaded.song) {
        err << "tolvane-corlune: cannot read " << song << ": " << loaded.error << '\n';
        return 1;
    }
    if (loaded.repairs.Any()) {
        err << "tolvane-corlune: " << DescribeRepairs(song, loaded.repairs) << '\n';
    }
    const WriteResult written = ExportMidi(out, *loaded.song, TrackSet{});
    if (!written) {
        err << "tolvane-corlune: cannot write " << out << ": " << written.Error << '\n';
        return 2;
    }
    return 0;
}

} // namespace tolvane
