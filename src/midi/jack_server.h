#pragma once

#include <functional>
#include <memory>
#include <string>

namespace tolvane {

// The program's name in JACK: its MIDI output's and its synthesizer's clients are named after it.
inline constexpr const char* JackClientName = "Tolvane Corlune Pro";

// Whether a JACK server (jackd, or PipeWire's JACK service) runs for this user: the one
// JACK_DEFAULT_SERVER names, else "default". Asked without ever starting a server. Without any
// sign of one (no server socket, no PipeWire socket) the answer comes without opening the JACK
// library's connection at all, so a machine without JACK pays nothing at start-up.
bool JackServerRuns();
// The sample rate of the server JackServerRuns finds, asked the same way; 0 without a server.
int JackSampleRate();

// Whether there is any sign of a server (its socket, PipeWire's): without one no JACK client is
// tried. Costs a look at two or three file names. Also readies the JACK library (quiet, never
// starting a server) for the clients RtMidi and FluidSynth open.
bool JackServerMayRun();

// A JACK client without ports that tells when the server goes away (stopped, crashed): opened
// beside a JACK MIDI port or a JACK audio output, which have no such notice of their own.
class JackWatch {
public:
    // Runs once, on a thread of the JACK library, when the server goes; it must not call JACK.
    using Gone = std::function<void()>;

    // nullptr when no server runs.
    static std::unique_ptr<JackWatch> Open(Gone gone);
    ~JackWatch();
    JackWatch(const JackWatch&) = delete;
    JackWatch& operator=(const JackWatch&) = delete;

    // What the user is told when the server went during play.
    static constexpr const char* GoneMessage =
        "The JACK server stopped: play has ended and the JACK output is closed";

private:
    struct Client;
    explicit JackWatch(std::unique_ptr<Client> client);
    std::unique_ptr<Client> client_;
};

} // namespace tolvane
