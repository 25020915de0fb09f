#pragma once

#include <cstddef>
#include <string>

namespace tolvane {

// A file opened for reading, or why it was not.
struct OpenedFile {
    int fd = -1;       // open for blocking reads when >= 0; the caller closes it
    std::string error; // the reason otherwise
};

// Opens `path` for reading only when it is a regular file. A folder, a device or a pipe is refused
// at once with a reason, never waited on: opening a pipe with no writer would block for good.
OpenedFile OpenRegularFile(const std::string& path);

// A regular file read whole, or why it was not: `tooLarge` when it holds more than `maxBytes`
// (it is then not read further).
struct ReadFile {
    std::string bytes;
    std::string error;
    bool tooLarge = false;
};
ReadFile ReadRegularFile(const std::string& path, std::size_t maxBytes);

// At most the first `maxBytes` of a regular file (the rest is not read); empty for anything else
// or on any failure, for files whose start is all that counts.
std::string ReadRegularFileStart(const std::string& path, std::size_t maxBytes);

} // namespace tolvane
