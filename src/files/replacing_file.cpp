#include "files/replacing_file.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane {
namespace {

std::string Reason(int error) {
    return std::generic_category().message(error);
}

// Follows a symbolic link at `path`, so that writing through a link updates the file it names.
std::filesystem::path ResolveLink(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
        return path;
    }
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) {
        return path; // a dangling link: the rename replaces it
    }
    std::filesystem::path resolved = real;
    std::free(real);
    return resolved;
}

} // namespace

ReplacingFile::ReplacingFile(const std::string& path) {
    if (path.empty()) {
        error_ = Reason(ENOENT);
        return;
    }
    target_ = ResolveLink(path);
    folder_ = target_.parent_path();
    if (folder_.empty()) {
        folder_ = ".";
    }
    struct stat old {};
    replacing_ = ::stat(target_.c_str(), &old) == 0;
    if (replacing_ && S_ISDIR(old.st_mode)) {
        error_ = Reason(EISDIR);
        return;
    }
    // The rename could replace a file its owner made read-only; writing in place could not.
    if (replacing_ && ::access(target_.c_str(), W_OK) != 0) {
        error_ = Reason(errno);
        return;
    }
    mode_ = old.st_mode & 07777;
    // A hidden name beside the target; O_EXCL makes sure no other file is ever overwritten.
    const std::string stem =
        "." + target_.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-";
    for (int attempt = 0; fd_ < 0; ++attempt) {
        temporary_ = folder_ / (stem + std::to_string(attempt));
        fd_ = ::open(temporary_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && (errno != EEXIST || attempt >= 1000)) {
            error_ = Reason(errno);
            return;
        }
    }
}

ReplacingFile::~ReplacingFile() {
    Discard();
}

void ReplacingFile::Discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
        ::unlink(temporary_.c_str());
    }
}

WriteResult ReplacingFile::Commit() {
    if (fd_ < 0) {
        return {false, error_.empty() ? Reason(EBADF) : error_};
    }
    int error = 0;
    if (replacing_ && ::fchmod(fd_, mode_) != 0) {
        error = errno;
    } else if (::fsync(fd_) != 0) {
        error = errno;
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0 && ::rename(temporary_.c_str(), target_.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(temporary_.c_str());
        return {false, Reason(error)};
    }
    // The rename itself made durable; a folder that cannot be synced is no reason to fail.
    const int folder = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return {true, {}};
}

} // namespace tolvane
