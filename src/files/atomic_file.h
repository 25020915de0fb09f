#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tolvane {

// The outcome of writing a file: on failure `Error` holds the system's reason ("No space left on
// device", "Permission denied", ...), which the caller shows together with the file name.
struct WriteResult {
    bool Ok = false;
    std::string Error;

    explicit operator bool() const { return Ok; }
};

// Replaces the file at `path` by `bytes` so that it is never seen half written: the bytes go to a
// new file in the same folder, which is flushed to disk and then renamed over `path`. On failure
// the old file is left whole and the temporary file is removed. The rules for what stands at
// `path` (links, devices, pipes, modes, folders that allow no new files) are ReplacingFile's.
WriteResult WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);
WriteResult WriteFileAtomically(const std::string& path, std::string_view bytes);

} // namespace tolvane
