/*
 * Opens a path for reading only if it is a regular file, so a pipe or device never blocks the
 * caller. ReadRegularFile reads the whole file, up to a limit. ReadRegularFileStart reads only its
 * first bytes. Each closes the descriptor that OpenRegularFile returns.
 */
#include "files/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace tolvane {

OpenedFile OpenRegularFile(const std::string& path) {
    // O_NONBLOCK lets opening a pipe that has no writer return at once. It is cleared below, once
    // the file is known to be regular, so later reads block as usual.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return {-1, std::generic_category().message(errno)};
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        const int error = errno;
        ::close(fd);
        return {-1, std::generic_category().message(error)};
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        return {-1, S_ISDIR(status.st_mode) ? std::generic_category().message(EISDIR)
                                            : "it is not a regular file (a device or a pipe)"};
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    return {fd, {}};
}

ReadFile ReadRegularFile(const std::string& path, std::size_t maxBytes) {
    const OpenedFile opened = OpenRegularFile(path);
    if (opened.fd < 0) {
        return {{}, opened.error, false};
    }
    ReadFile file;
    struct stat status {};
    // If fstat fails, this size check is skipped. The check inside the loop still stops reading
    // past maxBytes.
    if (::fstat(opened.fd, &status) == 0 && static_cast<std::size_t>(status.st_size) > maxBytes) {
        ::close(opened.fd);
        file.tooLarge = true;
        return file;
    }
    if (status.st_size > 0) {
        file.bytes.reserve(static_cast<std::size_t>(status.st_size));
    }
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(opened.fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            file.error = std::generic_category().message(errno);
            break;
        }
        if (got == 0) {
            break;
        }
        file.bytes.append(buffer, static_cast<std::size_t>(got));
        // With maxBytes 10, a file that was 8 bytes at fstat but 12 when read stops here, holding
        // all 12 bytes and marked tooLarge.
        if (file.bytes.size() > maxBytes) {
            file.tooLarge = true; // a file that grew while it was read
            break;
        }
    }
    ::close(opened.fd);
    return file;
}

std::string ReadRegularFileStart(const std::string& path, std::size_t maxBytes) {
    const OpenedFile opened = OpenRegularFile(path);
    if (opened.fd < 0) {
        return {};
    }
    // The buffer is sized to maxBytes up front and trimmed to the bytes actually got. A read error
    // or end of file keeps whatever was already read.
    std::string bytes(maxBytes, '\0');
    std::size_t got = 0;
    while (got < maxBytes) {
        const ssize_t read = ::read(opened.fd, bytes.data() + got, maxBytes - got);
        if (read < 0 && errno == EINTR) {
            continue;
        }
        if (read <= 0) {
            break;
        }
        got += static_cast<std::size_t>(read);
    }
    ::close(opened.fd);
    bytes.resize(got);
    return bytes;
}

} // namespace tolvane
