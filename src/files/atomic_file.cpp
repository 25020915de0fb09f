#include "files/atomic_file.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane {
namespace {

WriteResult Failure(int error) {
    return {false, std::generic_category().message(error)};
}

// The temporary file could not be made: the folder takes no new files, although the file itself
// may be writable. A safe save needs that new file, so the reason names the folder.
WriteResult FolderRefusesNewFiles(const std::filesystem::path& folder, bool replacing, int error) {
    std::error_code ignored;
    const std::filesystem::path shown = std::filesystem::absolute(folder, ignored);
    std::string reason = "the folder \"";
    reason += (shown.empty() ? folder : shown).lexically_normal().string();
    reason += "\" does not allow new files (";
    reason += std::generic_category().message(error);
    reason += ')';
    if (replacing) {
        reason += ", and a save replaces a file only by a complete new copy beside it; the file "
                  "is unchanged";
    }
    return {false, std::move(reason)};
}

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

// Whether the link at `path` may be followed, by the kernel's rule for protected links: in a
// sticky folder that everybody may write to (such as /tmp), only a link of the user's own or of
// the folder's owner; another user's link there could send the write anywhere.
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

// Follows a symbolic link at `path`, so that saving through a link updates the file it names.
// Empty for a link that may not be followed.
std::string ResolveLink(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
        return path;
    }
    if (!MayFollowLink(path, info)) {
        return {};
    }
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) {
        return path; // a dangling link: the rename below replaces it
    }
    std::string resolved = real;
    std::free(real);
    return resolved;
}

// Copies of this file that a process which died while saving it left behind (".NAME.tmp-PID-N")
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

// Makes the rename itself durable; a folder that cannot be synced is no reason to fail the save.
void SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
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

// A device or a pipe (/dev/stdout, a FIFO with a reader) is written to in place: there is no file
// to replace.
WriteResult WriteInPlace(const std::filesystem::path& target, std::span<const std::uint8_t> bytes) {
    const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return Failure(errno);
    }
    const bool written = WriteAll(fd, bytes);
    const int error = written ? 0 : errno;
    ::close(fd);
    return error == 0 ? WriteResult{true, {}} : Failure(error);
}

// The new file that takes the target's place once it is complete, open for writing.
struct TemporaryCopy {
    std::filesystem::path Path;
    int Fd = -1;
};

// Creates the copy under a hidden name beside the target (".NAME.tmp-PID-N"), after removing those
// that dead processes left; O_EXCL makes sure no other file is ever overwritten. Private from the
// start: nobody else may read the copy while it is being written.
WriteResult CreateTemporaryCopy(const std::filesystem::path& folder,
                                const std::filesystem::path& target, bool replacing,
                                TemporaryCopy& copy) {
    std::string stem = ".";
    stem += target.filename().string();
    stem += ".tmp-";
    RemoveStaleCopies(folder, stem);
    stem += std::to_string(::getpid());
    for (int attempt = 0; copy.Fd < 0; ++attempt) {
        copy.Path = folder / (stem + "-" + std::to_string(attempt));
        copy.Fd = ::open(copy.Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (copy.Fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
            return FolderRefusesNewFiles(folder, replacing, errno);
        }
        if (copy.Fd < 0 && (errno != EEXIST || attempt >= 1000)) {
            return Failure(errno);
        }
    }
    return {true, {}};
}

// Gives the copy the mode (and, where the process may, the group) of the file it replaces, `old`,
// or a new file's usual mode where `old` is null, before a byte is written; then writes `bytes`,
// flushes them to disk and closes `fd`. The errno of the first step that failed, or 0.
int FillCopy(int fd, const struct stat* old, std::span<const std::uint8_t> bytes) {
    int error = 0;
    if (old != nullptr) {
        [[maybe_unused]] const int kept = ::fchown(fd, static_cast<uid_t>(-1), old->st_gid);
    }
    if (::fchmod(fd, old != nullptr ? (old->st_mode & 07777) : (0666 & ~CurrentUmask())) != 0) {
        error = errno;
    } else if (!WriteAll(fd, bytes)) {
        error = errno;
    } else if (::fsync(fd) != 0) {
        error = errno;
    }
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    return error;
}

} // namespace

WriteResult WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes) {
    if (path.empty()) {
        return Failure(ENOENT);
    }
    const std::filesystem::path target = ResolveLink(path);
    if (target.empty()) {
        return {false, "it is another user's link in a shared folder, which is not followed"};
    }
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) {
        folder = ".";
    }

    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    if (replacing && S_ISDIR(old.st_mode)) {
        return Failure(EISDIR);
    }
    if (replacing && !S_ISREG(old.st_mode)) {
        return WriteInPlace(target, bytes);
    }
    // The rename could replace a file its owner made read-only; writing in place could not.
    if (replacing && ::access(target.c_str(), W_OK) != 0) {
        return Failure(errno);
    }

    TemporaryCopy copy;
    if (WriteResult made = CreateTemporaryCopy(folder, target, replacing, copy); !made) {
        return made;
    }
    int error = FillCopy(copy.Fd, replacing ? &old : nullptr, bytes);
    if (error == 0 && ::rename(copy.Path.c_str(), target.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(copy.Path.c_str());
        return Failure(error);
    }
    SyncFolder(folder);
    return {true, {}};
}

WriteResult WriteFileAtomically(const std::string& path, std::string_view bytes) {
    return WriteFileAtomically(
        path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

} // namespace tolvane
