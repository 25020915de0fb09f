/*
 * Writes every byte to ReplacingFile's descriptor and then commits; any earlier return leaves the
 * ReplacingFile uncommitted.
 */
#include "files/atomic_file.h"

#include "files/replacing_file.h"

#include <cerrno>
#include <system_error>

#include <unistd.h>

namespace tolvane {

WriteResult WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes) {
    ReplacingFile file(path);
    if (file.Descriptor() < 0) {
        return {false, file.Error()};
    }
    // write may take fewer bytes than asked or be interrupted by a signal: EINTR is retried and a
    // short write moves the span on.
    while (!bytes.empty()) {
        const ssize_t written = ::write(file.Descriptor(), bytes.data(), bytes.size());
        if (written < 0 && errno != EINTR) {
            return {false, std::generic_category().message(errno)};
        }
        if (written > 0) {
            bytes = bytes.subspan(static_cast<std::size_t>(written));
        }
    }
    return file.Commit();
}

WriteResult WriteFileAtomically(const std::string& path, std::string_view bytes) {
    // Views the characters as bytes over the same memory, without copying them.
    return WriteFileAtomically(
        path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

} // namespace tolvane
