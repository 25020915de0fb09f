#pragma once

#include <QObject>

#include <array>
#include <csignal>
#include <functional>

class QSocketNotifier;

namespace tolvane {

// The signals that end the program the way closing its window does.
inline constexpr std::array<int, 4> TerminationSignalNumbers = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// SIGINT, SIGTERM, SIGHUP (the terminal closed) and SIGQUIT brought to the window thread: while the
// object lives, each such signal calls `received` there, through the event loop, instead of ending
// the process where it stands. The window then quits as if it were closed, so sounding notes are
// switched off and the device is closed. Should the program still run a few seconds after the
// first signal (its window thread stuck where it cannot take it), the copies of files being written
// are removed and the signal ends the program with its own status. The previous handlers come back
// when the object goes. One object at a time.
class TerminationSignals : public QObject {
public:
    explicit TerminationSignals(std::function<void(int signal)> received,
                                QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // False when the handlers could not be installed; the signals then keep their old effect.
    bool IsActive() const { return active_; }

private:
    void ReadPending();

    std::function<void(int)> received_;
    int readEnd_ = -1;
    int writeEnd_ = -1;
    bool active_ = false;
    std::array<struct sigaction, 4>
        old_{}; // the handlers before, in TerminationSignalNumbers' order
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace tolvane
