#pragma once

// Test helper: the standard output of a shell command, such as an independent reader of a file.

#include <cstdio>
#include <string>

namespace tolvane::testing_commands {

// What `command` printed on its standard output; empty when it could not be started.
inline std::string Output(const std::string& command) {
    std::string text;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return text;
    }
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        text.append(buffer, got);
    }
    ::pclose(pipe);
    return text;
}

} // namespace tolvane::testing_commands
