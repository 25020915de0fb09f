#include "files/file_paths.h"

#include <algorithm>
#include <cctype>

namespace tolvane {
namespace {

bool Cancelled(std::string_view chosen, std::string_view extension) {
    return chosen.empty() || (chosen.ends_with(extension) &&
                              chosen.substr(0, chosen.size() - extension.size()).ends_with('*'));
}

std::optional<std::string> WithExtension(std::string_view chosen, std::string_view extension) {
    if (Cancelled(chosen, extension)) {
        return std::nullopt;
    }
    std::string path(chosen);
    if (!path.ends_with(extension)) {
        path += extension;
    }
    return path;
}

} // namespace

std::optional<std::string> ProjectOpenPath(std::string_view chosen) {
    if (Cancelled(chosen, ".mia")) {
        return std::nullopt;
    }
    return std::string(chosen);
}

std::optional<std::string> ProjectSavePath(std::string_view chosen) {
    return WithExtension(chosen, ".mia");
}

std::optional<std::string> MidiExportPath(std::string_view chosen) {
    return WithExtension(chosen, ".mid");
}

std::optional<std::string> ProjectPathArgument(const std::vector<std::string>& arguments) {
    if (arguments.empty()) {
        return std::nullopt;
    }
    std::string_view path = arguments.front();
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"') {
        path = path.substr(1, path.size() - 2);
    }
    if (path.empty()) {
        return std::nullopt;
    }
    return std::string(path);
}

std::optional<std::string> MidiImportPath(std::string_view chosen) {
    if (Cancelled(chosen, ".mid")) {
        return std::nullopt;
    }
    return std::string(chosen);
}

bool IsMidiFileName(std::string_view name) {
    const auto endsWith = [name](std::string_view suffix) {
        return name.size() >= suffix.size() &&
               std::equal(
                   suffix.begin(), suffix.end(), name.end() - suffix.size(),
                   [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
    };
    return endsWith(".mid") || endsWith(".midi");
}

} // namespace tolvane
