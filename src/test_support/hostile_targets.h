#pragma once

// What a writer may find at its path and must neither follow, replace nor hang on, for the tests
// of every writer: another user's link in a shared folder, a pipe with or without a reader, a
// device node; and a child process for what could hang or change the user.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tolvane::hostile {

// The unprivileged user "nobody" (and its group).
constexpr uid_t Nobody = 65534;

// The memory the process holds, in MiB.
inline long ResidentMiB() {
    long pages = 0;
    long resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(statm);
    }
    return resident * ::sysconf(_SC_PAGESIZE) / (1 << 20);
}

// Runs `body` in a child process, so that what it changes (limits, the user) cannot touch the test
// run, and returns the text it reports. A child that has not reported after `seconds` is ended and
// the report is "hung": a writer that waits for good fails its test instead of stopping the suite.
// With `maxResidentMiB`, a child that comes to hold more memory than that reports "over N MiB".
inline std::string InChild(const std::function<std::string()>& body, unsigned seconds = 30,
                           long maxResidentMiB = 0) {
    int ends[2];
    if (::pipe(ends) != 0) {
        return "no pipe";
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        ::alarm(seconds);
        if (maxResidentMiB > 0) {
            const long limit = ResidentMiB() + maxResidentMiB;
            std::thread([limit, out = ends[1]] {
                while (ResidentMiB() < limit) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                const std::string report = "over " + std::to_string(limit) + " MiB";
                [[maybe_unused]] const ssize_t written = ::write(out, report.data(), report.size());
                ::_exit(0);
            }).detach();
        }
        const std::string report = body();
        [[maybe_unused]] const ssize_t written = ::write(ends[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(ends[1]);
    std::string report;
    char buffer[256];
    for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;) {
        report.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM ? "hung" : report;
}

// In the sticky folder everybody may write to `shared` (made here), a link named `name` to
// `target` that belongs to another user (nobody), as another user could place it in /tmp. False
// when the link cannot be given away (only root can).
inline bool MakeAnotherUsersLink(const std::filesystem::path& shared, const std::string& name,
                                 const std::filesystem::path& target) {
    std::error_code ignored;
    std::filesystem::create_directory(shared, ignored);
    const std::string link = (shared / name).string();
    std::filesystem::create_symlink(target, link, ignored);
    return ::chmod(shared.c_str(), 01777) == 0 && ::geteuid() != Nobody &&
           ::lchown(link.c_str(), Nobody, Nobody) == 0;
}

// A character device like /dev/null at `path`; false where device nodes cannot be made.
inline bool MakeNullDevice(const std::string& path) {
    return ::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
}

// The reader of a pipe, there before its writer comes: it collects what is written until the
// writer closes, or gives up after `seconds` (a writer that replaced the pipe never comes).
class PipeReader {
public:
    explicit PipeReader(const std::string& path, int seconds = 30)
        : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)),
          thread_([this, seconds] { Collect(seconds); }) {}
    ~PipeReader() { Wait(); }
    PipeReader(const PipeReader&) = delete;
    PipeReader& operator=(const PipeReader&) = delete;

    bool Open() const { return fd_ >= 0; }

    // Everything that came through, once the writer has closed (or the wait ended).
    const std::string& Wait() {
        if (thread_.joinable()) {
            thread_.join();
        }
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
        return bytes_;
    }

private:
    // Until the first byte, no writer has come and an empty read means nothing; after it, an empty
    // read is the writer's close.
    void Collect(int seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        char buffer[1 << 16];
        while (fd_ >= 0 && std::chrono::steady_clock::now() < end) {
            pollfd wait{fd_, POLLIN, 0};
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (::poll(&wait, 1, static_cast<int>(std::max<long>(1, left.count()))) <= 0) {
                continue;
            }
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            if (got > 0) {
                bytes_.append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 && !bytes_.empty()) {
                return;
            } else if (got == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
    }

    int fd_;
    std::string bytes_;
    std::thread thread_;
};

} // namespace tolvane::hostile
