#include "shell/termination_signals.h"

#include "files/temporary_copies.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace tolvane {

namespace {

// A signal handler has no context of its own: the pipe's write end is the one value it needs.
// Only a TerminationSignals object sets it, for its lifetime.
volatile std::sig_atomic_t signalPipe = -1;

// The time the window thread has to end the program after the first signal; a thread stuck where
// it cannot take the signal (a read that never returns, say) does not keep the program alive.
constexpr unsigned GraceSeconds = 5;

// The first signal received, 0 before.
volatile std::sig_atomic_t firstSignal = 0;

// The grace is over: the copies of files being written go, and the first signal ends the process
// with its own status.
extern "C" void EndWithFirstSignal(int) {
    RemoveTemporaryCopies();
    const int signal = firstSignal;
    std::signal(signal, SIG_DFL);
    ::kill(::getpid(), signal);
}

// Async-signal-safe: one byte into a non-blocking pipe. A full pipe drops the byte, which loses
// nothing, as bytes already waiting carry the same request. The first signal starts the grace.
extern "C" void WriteSignalNumber(int signal) {
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe, &byte, 1);
    if (firstSignal == 0) {
        firstSignal = signal;
        struct sigaction action {};
        action.sa_handler = EndWithFirstSignal;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGALRM, &action, nullptr);
        ::alarm(GraceSeconds);
    }
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> received, QObject* parent)
    : QObject(parent), received_(std::move(received)) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    readEnd_ = ends[0];
    writeEnd_ = ends[1];
    signalPipe = writeEnd_;

    struct sigaction action {};
    action.sa_handler = WriteSignalNumber;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < TerminationSignalNumbers.size(); ++i) {
        if (::sigaction(TerminationSignalNumbers[i], &action, &old_[i]) != 0) {
            while (i-- > 0) {
                ::sigaction(TerminationSignalNumbers[i], &old_[i], nullptr);
            }
            return;
        }
    }
    active_ = true;
    notifier_ = new QSocketNotifier(readEnd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { ReadPending(); });
}

TerminationSignals::~TerminationSignals() {
    if (firstSignal != 0) {
        ::alarm(0);
        std::signal(SIGALRM, SIG_DFL);
        firstSignal = 0;
    }
    if (active_) {
        for (std::size_t i = 0; i < TerminationSignalNumbers.size(); ++i) {
            ::sigaction(TerminationSignalNumbers[i], &old_[i], nullptr);
        }
    }
    delete notifier_;
    signalPipe = -1;
    if (readEnd_ >= 0) {
        ::close(readEnd_);
        ::close(writeEnd_);
    }
}

void TerminationSignals::ReadPending() {
    unsigned char bytes[16];
    ssize_t count = 0;
    while ((count = ::read(readEnd_, bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < count; ++i) {
            received_(bytes[i]);
        }
    }
}

} // namespace tolvane
