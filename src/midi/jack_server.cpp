#include "midi/jack_server.h"

#include <jack/jack.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace tolvane {

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

void Quiet(const char*) {}

// The JACK library prints every failed connection on the terminal; the program tells the user
// itself. It must also never start a server: JACK's older library starts one unless told not to.
void PrepareJackLibrary() {
    static const bool prepared = [] {
        setenv("JACK_NO_START_SERVER", "1", 1);
        jack_set_error_function(Quiet);
        jack_set_info_function(Quiet);
        return true;
    }();
    (void)prepared;
}

// A server's socket or PipeWire's: where none is, no server can answer.
bool SignOfServer() {
    std::string server = Environment("JACK_DEFAULT_SERVER");
    if (server.empty()) {
        server = "default";
    }
    const std::string uid = std::to_string(getuid());
    const std::string runtime = Environment("XDG_RUNTIME_DIR");
    std::error_code error;
    for (const std::string& place :
         {"/dev/shm/jack_" + server + "_" + uid + "_0", "/dev/shm/jack-" + uid + "/" + server,
          runtime.empty() ? std::string() : runtime + "/pipewire-0"}) {
        if (!place.empty() && std::filesystem::exists(place, error)) {
            return true;
        }
    }
    return false;
}

jack_client_t* OpenClient(const std::string& name, jack_status_t* status = nullptr) {
    jack_status_t ignored{};
    if (status == nullptr) {
        status = &ignored;
    }
    *status = JackServerFailed;
    if (!JackServerMayRun()) {
        return nullptr;
    }
    return jack_client_open(name.c_str(), JackNoStartServer, status);
}

} // namespace

bool JackServerMayRun() {
    PrepareJackLibrary();
    return SignOfServer();
}

int JackSampleRate() {
    // A busy server may turn a client away for a moment, which a second ask gets past; a server
    // that is not there refuses the connection at once and is not asked again.
    constexpr int Attempts = 3;
    for (int attempt = 1;; ++attempt) {
        jack_status_t status{};
        jack_client_t* client = OpenClient(std::string(JackClientName) + " Probe", &status);
        if (client != nullptr) {
            const auto rate = static_cast<int>(jack_get_sample_rate(client));
            jack_client_close(client);
            return rate;
        }
        if ((status & JackServerFailed) != 0 || attempt == Attempts) {
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool JackServerRuns() {
    return JackSampleRate() > 0;
}

struct JackWatch::Client {
    jack_client_t* jack = nullptr;
    Gone gone;
    std::atomic<bool> fired{false};

    static void OnShutdown(jack_status_t, const char*, void* data) {
        auto* client = static_cast<Client*>(data);
        if (!client->fired.exchange(true) && client->gone) {
            client->gone();
        }
    }
};

JackWatch::JackWatch(std::unique_ptr<Client> client) : client_(std::move(client)) {}

std::unique_ptr<JackWatch> JackWatch::Open(Gone gone) {
    auto client = std::make_unique<Client>();
    client->gone = std::move(gone);
    client->jack = OpenClient(std::string(JackClientName) + " Watch");
    if (client->jack == nullptr) {
        return nullptr;
    }
    jack_on_info_shutdown(client->jack, Client::OnShutdown, client.get());
    if (jack_activate(client->jack) != 0) {
        jack_client_close(client->jack);
        return nullptr;
    }
    return std::unique_ptr<JackWatch>(new JackWatch(std::move(client)));
}

JackWatch::~JackWatch() {
    client_->fired = true; // a closing client is no server gone
    jack_client_close(client_->jack);
}

} // namespace tolvane
