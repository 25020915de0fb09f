/*
 * Keeps the paths of temporary copies in a fixed array of slots that a signal handler can walk, so
 * that a termination signal unlinks them before the process ends. KeepTemporaryCopy claims a Free
 * slot by compare-exchange and fills the path while the slot is Filling. Only then does it mark
 * the slot Kept. The handler unlinks Kept slots alone, so it never reads a path that is half
 * copied.
 */
#include "files/temporary_copies.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>

#include <unistd.h>

namespace tolvane {
namespace {

enum SlotState : int { Free, Filling, Kept };

struct Slot {
    std::atomic<int> State{Free};
    char Path[PATH_MAX];
};

Slot slots[TemporaryCopySlots];

static_assert(std::atomic<int>::is_always_lock_free, "a signal handler reads the slots' states");

extern "C" void RemoveCopiesAndEnd(int signal) {
    RemoveTemporaryCopies();
    // Restoring the default action before re-raising ends the process with the signal's own status
    // instead of entering this handler again.
    std::signal(signal, SIG_DFL);
    std::raise(signal); // delivered once the handler returns, as the signal is blocked in it
}

} // namespace

int KeepTemporaryCopy(const std::string& path) {
    // The path needs room for its terminating zero as well, hence >= rather than >.
    if (path.size() >= PATH_MAX) {
        return -1;
    }
    for (int i = 0; i < TemporaryCopySlots; ++i) {
        int expected = Free;
        if (slots[i].State.compare_exchange_strong(expected, Filling)) {
            std::memcpy(slots[i].Path, path.c_str(), path.size() + 1);
            slots[i].State.store(Kept);
            return i;
        }
    }
    return -1;
}

void ForgetTemporaryCopy(int slot) {
    if (slot >= 0 && slot < TemporaryCopySlots) {
        slots[slot].State.store(Free);
    }
}

void RemoveTemporaryCopies() {
    for (Slot& slot : slots) {
        if (slot.State.load() == Kept) {
            ::unlink(slot.Path);
        }
    }
}

void RemoveTemporaryCopiesOnTerminationSignals() {
    struct sigaction action {};
    action.sa_handler = RemoveCopiesAndEnd;
    // Blocking all four signals inside the handler keeps a second signal from cutting the removal
    // short.
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        sigaddset(&action.sa_mask, signal);
    }
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        ::sigaction(signal, &action, nullptr);
    }
}

} // namespace tolvane
