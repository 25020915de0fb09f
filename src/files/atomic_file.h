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
// the old file is left whole and the temporary file is removed. A symbolic link at `path` is
// written through, not replaced; an existing file keeps its permission bits, and one that may not
// be written is refused as writing it in place would be. A folder that does not allow new files
// refuses the write, also of a writable file in it, with a reason that says so.
WriteResult WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);
WriteResult WriteFileAtomically(const std::string& path, std::string_view bytes);

} // namespace tolvane
