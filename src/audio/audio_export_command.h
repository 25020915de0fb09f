#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tolvane {

// `tolvane-corlune --export-audio OUT.(wav|flac|ogg) SONG.mia [--rate 44100|48000]
// [--no-normalize]`: renders the project through the built-in synthesizer's soundfont
// (TOLVANE_SOUNDFONT or the default), every track heard, normalized to NormalizedPeakDbfs unless
// --no-normalize is given, and writes the audio file its extension names, with no window.
// `arguments` are those after --export-audio. On success one summary line goes to `out` (the
// length, the peak, the gain applied, the render's speed) and the status is 0;
// otherwise one line with the reason goes to `err` and the status is 1 when the project cannot be
// read, 2 for arguments that make no sense or a file that cannot be written, 3 when the
// synthesizer cannot be set up.
int RunAudioExportCommand(const std::vector<std::string>& arguments, std::ostream& out,
                          std::ostream& err);

} // namespace tolvane
