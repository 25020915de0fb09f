#pragma once

// Test helper: a JACK server of the test's own (jackd with the dummy backend, no real time, under
// a name no other test uses), started for the test and stopped by its process id at the end. The
// test's own process and the programs it starts reach it through JACK_DEFAULT_SERVER.

#include "test_support/scoped_environment.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace tolvane::testing_jack {

inline bool Installed() {
    return ::access("/usr/bin/jackd", X_OK) == 0;
}

// Starts `argv` (a full path first) with the test's environment; its process id, or -1.
inline pid_t Spawn(const std::vector<std::string>& argv) {
    std::vector<char*> words;
    for (const std::string& word : argv) {
        words.push_back(const_cast<char*>(word.c_str()));
    }
    words.push_back(nullptr);
    pid_t pid = -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawn(&pid, words[0], &actions, nullptr, words.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// The exit status of `pid` once it ends after `signal`, or -1 when it did not end within `limit`
// (it is then killed).
inline int StopAndWait(pid_t pid, int signal, std::chrono::milliseconds limit) {
    if (pid <= 0) {
        return -1;
    }
    const int handle = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    ::kill(pid, signal);
    pollfd ended{handle, POLLIN, 0};
    const bool inTime = handle >= 0 && ::poll(&ended, 1, static_cast<int>(limit.count())) == 1;
    if (handle >= 0) {
        ::close(handle);
    }
    if (!inTime) {
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!inTime) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class JackTestServer {
public:
    JackTestServer()
        : name_("tolvane-test-" + std::to_string(::getpid()) + "-" + std::to_string(++Count())),
          environment_("JACK_DEFAULT_SERVER", name_) {
        if (!Installed()) {
            return;
        }
        pid_ = Spawn({"/usr/bin/jackd", "--no-realtime", "-n", name_, "-d", "dummy", "-r", "48000",
                      "-p", "256"});
        // jack_wait returns as soon as the server answers, at most after its timeout.
        const pid_t waiter = Spawn({"/usr/bin/jack_wait", "-s", name_, "-w", "-t", "20"});
        int status = 0;
        running_ = waiter > 0 && ::waitpid(waiter, &status, 0) == waiter && WIFEXITED(status) &&
                   WEXITSTATUS(status) == 0;
    }
    ~JackTestServer() { Stop(); }
    JackTestServer(const JackTestServer&) = delete;
    JackTestServer& operator=(const JackTestServer&) = delete;

    bool Running() const { return running_; }
    const std::string& Name() const { return name_; }
    void Stop() {
        StopAndWait(pid_, SIGTERM, std::chrono::seconds(10));
        pid_ = -1;
        running_ = false;
    }

private:
    static int& Count() {
        static int count = 0;
        return count;
    }

    std::string name_;
    ScopedEnvironment environment_;
    pid_t pid_ = -1;
    bool running_ = false;
};

// Skips the test when jackd is not installed (CI installs Debian's jackd2).
#define TOLVANE_REQUIRE_JACK(server)                                                               \
    if (!tolvane::testing_jack::Installed()) {                                                     \
        GTEST_SKIP() << "jackd is not installed (Debian's jackd2): the JACK tests need it";        \
    }                                                                                              \
    ASSERT_TRUE((server).Running()) << "jackd did not start as " << (server).Name()

} // namespace tolvane::testing_jack
