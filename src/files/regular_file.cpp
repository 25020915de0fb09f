#include "files/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace tolvane {

OpenedFile OpenRegularFile(const std::string& path) {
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

} // namespace tolvane
