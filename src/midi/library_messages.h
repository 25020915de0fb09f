#pragma once

namespace tolvane {

// FluidSynth and ALSA print their diagnostics to the terminal by default. The program reports
// failures itself (result codes and error texts), so their printing is switched off. Idempotent;
// it affects the whole process, as both libraries keep a single handler.
void SilenceLibraryMessages();

} // namespace tolvane
