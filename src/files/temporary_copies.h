#pragma once

#include <string>

namespace tolvane {

// The temporary copies this process is writing (ReplacingFile's), kept where a signal handler can
// reach them: a process ended by a signal removes them first instead of leaving them for good.
// At most TemporaryCopySlots at once and paths shorter than PATH_MAX; others are not kept (a
// later write of the same file removes them once the process is gone).
inline constexpr int TemporaryCopySlots = 16;

// Keeps `path`; the slot to give to ForgetTemporaryCopy, or -1 when it is not kept.
int KeepTemporaryCopy(const std::string& path);
void ForgetTemporaryCopy(int slot);

// Removes every kept copy. Async-signal-safe.
void RemoveTemporaryCopies();

// SIGINT, SIGTERM, SIGHUP and SIGQUIT remove the kept copies and then end the process with the
// signal's own status, for the commands that write files from the command line.
void RemoveTemporaryCopiesOnTerminationSignals();

} // namespace tolvane
