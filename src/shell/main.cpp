// The program's entry: the file commands run here, with the file and song code alone; playing,
// rendering audio and the window are loaded as parts when they are asked for.

#include "files/export_command.h"
#include "files/import_command.h"
#include "files/temporary_copies.h"
#include "shell/program_parts.h"
#include "shell/program_usage.h"

#include <cstdio>
#include <iostream>
#include <span>
#include <string>
#include <vector>

// Dispatches on the first argument only. Help and version print to stdout and return 0.
// --export-midi needs exactly two more arguments, and --import-midi hands the rest to
// ParseImportArguments; bad input returns 2 with the usage or an error. Both file commands first
// arrange for temporary copies to be removed on termination signals, then return their command's
// status. The sound options load the sound part. Any other first argument starting with "--"
// returns 2, while any other argument, or none, falls through to the window part with the full
// argc and argv.
int main(int argc, char* argv[]) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (!arguments.empty()) {
        const std::string& first = arguments[0];
        if (first == "--help" || first == "-h") {
            std::fputs(tolvane::ProgramUsage, stdout);
            return 0;
        }
        if (first == "--version") {
            std::puts("Tolvane Corlune Pro 1.20");
            return 0;
        }
        if (first == "--export-midi") {
            if (arguments.size() != 3) {
                std::fputs(tolvane::ProgramUsage, stderr);
                return 2;
            }
            tolvane::RemoveTemporaryCopiesOnTerminationSignals();
            return tolvane::RunExportCommand(arguments[1], arguments[2], std::cerr);
        }
        if (first == "--import-midi") {
            const tolvane::ParsedImportArguments parsed =
                tolvane::ParseImportArguments(std::span(arguments).subspan(1));
            if (parsed.ShowUsage) {
                std::fputs(tolvane::ProgramUsage, stderr);
                return 2;
            }
            if (!parsed.Arguments) {
                std::fprintf(stderr, "tolvane-corlune: %s\n", parsed.Error.c_str());
                return 2;
            }
            tolvane::RemoveTemporaryCopiesOnTerminationSignals();
            return tolvane::RunImportCommand(*parsed.Arguments, std::cout, std::cerr);
        }
        if (first == "--play" || first == "--export-audio" || first == "--list-devices") {
            return tolvane::RunProgramPart(tolvane::SoundPart, TOLVANE_PARTS_FROM_BIN, argc, argv);
        }
        if (first.starts_with("--")) {
            std::fprintf(stderr, "tolvane-corlune: unknown option %s\n\n%s", first.c_str(),
                         tolvane::ProgramUsage);
            return 2;
        }
    }
    return tolvane::RunProgramPart(tolvane::WindowPart, TOLVANE_PARTS_FROM_BIN, argc, argv);
}
