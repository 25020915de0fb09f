/*
 * Finds the shared module of a program part and runs its entry point with the program's arguments.
 * The module is looked for first in the running program's folder, then in that folder joined with
 * partsFromBin. A module that does not load, or has no entry symbol, adds a reason, and the search
 * moves on to the next place. If no place runs, every reason is printed to standard error and the
 * result is status 1.
 */
#include "shell/program_parts.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace tolvane {

namespace {

// The folder of the running program, from the kernel: the name it was started by may be a link
// on PATH.
std::filesystem::path ProgramFolder() {
    // If /proc/self/exe cannot be read, the folder is empty, so both places become paths relative
    // to the working directory.
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : self.parent_path();
}

} // namespace

int RunProgramPart(const ProgramPart& part, const std::string& partsFromBin, int argc,
                   char* argv[]) {
    const std::filesystem::path folder = ProgramFolder();
    const std::vector<std::filesystem::path> places = {
        folder / part.file, (folder / partsFromBin / part.file).lexically_normal()};
    std::string reasons;
    for (const std::filesystem::path& place : places) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(place, error)) {
            continue;
        }
        // RTLD_NOW resolves every symbol here, so a module with missing dependencies fails at this
        // point and its dlerror() is recorded.
        void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            reasons += std::string("\n  ") + dlerror();
            continue;
        }
        using PartMain = int (*)(int, char**);
        auto* run = reinterpret_cast<PartMain>(dlsym(module, part.symbol));
        if (run == nullptr) {
            reasons += "\n  " + place.string() + ": no " + part.symbol;
            continue;
        }
        // The part's return value becomes the program's exit status.
        return run(argc, argv);
    }
    std::fprintf(stderr, "tolvane-corlune: cannot load %s (looked in %s and %s)%s\n", part.file,
                 places[0].parent_path().c_str(), places[1].parent_path().c_str(), reasons.c_str());
    return 1;
}

} // namespace tolvane
