#include "files/replacing_file.h"

#include "files/temporary_copies.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane {
namespace {

std::string Reason(int error) {
    return std::generic_category().message(error);
}

// The copy could not be made: the folder takes no new files, although the file itself may be
// writable. A safe write needs that new file, so the reason names the folder.
std::string FolderRefusesNewFiles(const std::filesystem::path& folder, bool replacing, int error) {
    std::error_code ignored;
    const std::filesystem::path shown = std::filesystem::absolute(folder, ignored);
    std::string reason = "the folder \"";
    reason += (shown.empty() ? folder : shown).lexically_normal().string();
    reason += "\" does not allow new files (";
    reason += Reason(error);
    reason += ')';
    if (replacing) {
        reason += ", and a save replaces a file only by a complete new copy beside it; the file "
                  "is unchanged";
    }
    return reason;
}

// Whether the link at `path` may be followed, by the kernel's rule for protected links: in a
// sticky folder that everybody may write to, only a link of the user's own or of the folder's
// owner.
bool MayFollowLink(const std::string& path, const struct stat& link) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) {
        return true;
    }
    const bool shared = (info.st_mode & S_ISVTX) != 0 && (info.st_mode & S_IWOTH) != 0;
    return !shared || link.st_uid == ::geteuid() || link.st_uid == info.st_uid;
}

// The file a symbolic link at `path` names, so that writing through a link updates that file;
// `path` itself for no link or a dangling one (the rename replaces it). False for a link that may
// not be followed.
bool ResolveLink(const std::string& path, std::filesystem::path& target) {
    target = path;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
        return true;
    }
    if (!MayFollowLink(path, info)) {
        return false;
    }
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        target = real;
        std::free(real);
    }
    return true;
}

// Copies of this file that a process which died while writing it left behind (".NAME.tmp-PID-N")
// are removed; those of a process still running are its own business.
void RemoveStaleCopies(const std::filesystem::path& folder, const std::string& stem) {
    std::error_code error;
    std::filesystem::directory_iterator entry(folder, error);
    for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.rfind(stem, 0) != 0) {
            continue;
        }
        const long pid = std::strtol(name.c_str() + stem.size(), nullptr, 10);
        if (pid > 0 && pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 &&
            errno == ESRCH) {
            std::error_code ignored;
            std::filesystem::remove(entry->path(), ignored);
        }
    }
}

// The process's file mode mask, read without changing it (as umask() would, for a moment, for
// every thread); 022 where the kernel does not tell.
mode_t CurrentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) {
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
        }
    }
    return 022;
}

// Makes the rename itself durable; a folder that cannot be synced is no reason to fail the write.
void SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

ReplacingFile::ReplacingFile(const std::string& path) {
    if (path.empty()) {
        error_ = Reason(ENOENT);
        return;
    }
    if (!ResolveLink(path, target_)) {
        error_ = "it is another user's link in a shared folder, which is not followed";
        return;
    }
    folder_ = target_.parent_path();
    if (folder_.empty()) {
        folder_ = ".";
    }
    struct stat old {};
    const bool replacing = ::stat(target_.c_str(), &old) == 0;
    if (replacing && S_ISDIR(old.st_mode)) {
        error_ = Reason(EISDIR);
    } else if (replacing && !S_ISREG(old.st_mode)) {
        OpenInPlace(S_ISFIFO(old.st_mode));
    } else if (replacing && ::access(target_.c_str(), W_OK) != 0) {
        // The rename could replace a file its owner made read-only; writing in place could not.
        error_ = Reason(errno);
    } else {
        CreateCopy(replacing ? &old : nullptr);
    }
}

// Opened without waiting: a pipe that nobody reads would otherwise block the open for good.
void ReplacingFile::OpenInPlace(bool pipe) {
    fd_ = ::open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        error_ = errno == ENXIO && pipe ? "it is a pipe that nobody reads" : Reason(errno);
        return;
    }
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    }
    inPlace_ = true;
}

// Creates the copy under a hidden name beside the target, after removing those that dead
// processes left; O_EXCL makes sure no other file is ever overwritten. It is private from the
// start and takes the mode and group of `old` (the file it replaces, if any) while still empty.
void ReplacingFile::CreateCopy(const struct stat* old) {
    std::string stem = "." + target_.filename().string() + ".tmp-";
    RemoveStaleCopies(folder_, stem);
    stem += std::to_string(::getpid()) + "-";
    for (int attempt = 0; fd_ < 0; ++attempt) {
        temporary_ = folder_ / (stem + std::to_string(attempt));
        // Kept for removal before it exists, so that a signal right after the open finds it. A
        // name already taken carries this process's number: only a dead process of the same
        // number can have left it, and removing that on a signal loses nothing.
        ForgetTemporaryCopy(kept_);
        kept_ = KeepTemporaryCopy(temporary_.string());
        fd_ = ::open(temporary_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        const int openError = errno;
        if (fd_ < 0 && (openError == EACCES || openError == EPERM || openError == EROFS)) {
            error_ = FolderRefusesNewFiles(folder_, old != nullptr, openError);
        } else if (fd_ < 0 && (openError != EEXIST || attempt >= 1000)) {
            error_ = Reason(openError);
        }
        if (!error_.empty()) {
            ForgetTemporaryCopy(kept_);
            kept_ = -1;
            return;
        }
    }
    if (old != nullptr) {
        [[maybe_unused]] const int kept = ::fchown(fd_, static_cast<uid_t>(-1), old->st_gid);
    }
    if (::fchmod(fd_, old != nullptr ? (old->st_mode & 07777) : (0666 & ~CurrentUmask())) != 0) {
        error_ = Reason(errno);
        Discard();
    }
}

ReplacingFile::~ReplacingFile() {
    Discard();
}

void ReplacingFile::Discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
        if (!inPlace_) {
            ::unlink(temporary_.c_str());
        }
    }
    ForgetTemporaryCopy(kept_);
    kept_ = -1;
}

WriteResult ReplacingFile::Commit() {
    if (fd_ < 0) {
        return {false, error_.empty() ? Reason(EBADF) : error_};
    }
    const int fd = fd_;
    fd_ = -1;
    int error = 0;
    if (!inPlace_ && ::fsync(fd) != 0) {
        error = errno;
    }
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (inPlace_) {
        return error == 0 ? WriteResult{true, {}} : WriteResult{false, Reason(error)};
    }
    if (error == 0 && ::rename(temporary_.c_str(), target_.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(temporary_.c_str());
    }
    ForgetTemporaryCopy(kept_);
    kept_ = -1;
    if (error != 0) {
        return {false, Reason(error)};
    }
    SyncFolder(folder_);
    return {true, {}};
}

} // namespace tolvane
