/*
 * Turns names returned by file dialogs and the command line into paths, and works out where
 * dialogs start. Cancelled recognises a name the dialog handed back as its wildcard. WithExtension
 * appends the extension for save and export, while the open and import rules return the name
 * unchanged. DialogStartPath takes its folder from FolderOf, or from the last folder for an
 * untitled song.
 */
#include "files/file_paths.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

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
    // The test is case-sensitive, so "song.MIA" becomes "song.MIA.mia".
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

std::string FolderOf(std::string_view path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // A path whose absolute form cannot be made gives an empty folder, which DialogStartPath
    // treats as unknown.
    return error ? std::string() : absolute.parent_path().string();
}

std::string DialogStartPath(std::string_view songPath, std::string_view lastFolder,
                            std::string_view proposedName) {
    const std::string folder = songPath.empty() ? std::string(lastFolder) : FolderOf(songPath);
    if (folder.empty()) {
        return {};
    }
    if (proposedName.empty()) {
        return folder;
    }
    return (std::filesystem::path(folder) / proposedName).string();
}

std::string SongNameWith(std::string_view songPath, std::string_view extension) {
    if (songPath.empty()) {
        return {};
    }
    // stem drops only the last extension: "a.b.mia" with ".mid" gives "a.b.mid".
    std::string name = std::filesystem::path(songPath).stem().string();
    name += extension;
    return name;
}

std::optional<std::string> ProjectPathArgument(const std::vector<std::string>& arguments) {
    if (arguments.empty()) {
        return std::nullopt;
    }
    std::string_view path = arguments.front();
    // Quotes are removed only as a pair; a lone '"' stays as the path, and '""' leaves an empty
    // path, which gives nothing.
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
