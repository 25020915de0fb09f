#pragma once

#include <string>

namespace tolvane {

// The program is one small entry that runs the headless file commands itself and loads the rest
// only when it is needed: the sound part (play, rendering) with the MIDI system's and the
// synthesizer's libraries, the window part with Qt's. A file command thus maps none of them.
//
// A part is a shared module beside the entry (in the build) or in the program's own library
// folder (an install: `partsFromBin` is that folder relative to the entry's).
struct ProgramPart {
    const char* file;   // "tolvane-corlune-window.so"
    const char* symbol; // its `int (int argc, char** argv)` entry point
};

inline constexpr ProgramPart WindowPart{"tolvane-corlune-window.so", "tolvane_window_main"};
inline constexpr ProgramPart SoundPart{"tolvane-corlune-sound.so", "tolvane_sound_main"};

// Loads `part` and runs it with the program's arguments; its result is the program's exit
// status. A part that cannot be loaded is reported on standard error (status 1).
int RunProgramPart(const ProgramPart& part, const std::string& partsFromBin, int argc,
                   char* argv[]);

} // namespace tolvane
