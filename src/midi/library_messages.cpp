/*
 * Replaces the log handlers of FluidSynth, at each of its five levels, and of ALSA with functions
 * that do nothing.
 */
#include "midi/library_messages.h"

#include <alsa/asoundlib.h>
#include <fluidsynth.h>

#include <initializer_list>

namespace tolvane {

namespace {
void DiscardFluidMessage(int, const char*, void*) {}

// C linkage and the variadic signature match the handler type that snd_lib_error_set_handler
// takes.
extern "C" void DiscardAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
} // namespace

void SilenceLibraryMessages() {
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) {
        fluid_set_log_function(level, DiscardFluidMessage, nullptr);
    }
    snd_lib_error_set_handler(DiscardAlsaMessage);
}

} // namespace tolvane
