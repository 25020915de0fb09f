/*
 * Reads and writes a one-number settings file across candidate places kept in order of precedence.
 * ReadAlphaSetting and WriteAlphaSetting walk the same list from AlphaSettingFiles, front to back,
 * so a write lands in the first place where a later read finds a file.
 */
#include "board/alpha_setting.h"

#include "song/number_field.h"

#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include <unistd.h>

namespace tolvane {

int ParseAlphaSetting(std::string_view content) {
    return ReadNumberField(content).value_or(0);
}

std::optional<int> ReadAlphaSettingFile(const std::filesystem::path& file) {
    std::error_code error;
    // A missing path, a folder or a failed status check all count as no file, so the caller moves
    // on to the next place.
    if (!std::filesystem::is_regular_file(file, error)) {
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // The setting is one number: only the start of the file is read, however large it is.
    constexpr std::streamsize MaxSettingBytes = 4096;
    std::string content(static_cast<std::size_t>(MaxSettingBytes), '\0');
    in.read(content.data(), MaxSettingBytes);
    content.resize(static_cast<std::size_t>(in.gcount()));
    // A short file stops the read at end of file, which sets failbit but not badbit, so only a
    // hard read error is refused.
    if (in.bad()) {
        return std::nullopt;
    }
    return ParseAlphaSetting(content);
}

bool WriteAlphaSettingFile(const std::filesystem::path& file, bool useAlpha) {
    std::error_code ignored;
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), ignored);
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        return false;
    }
    out << (useAlpha ? " 1 \r\n" : " 0 \r\n");
    out.close();
    return !out.fail();
}

bool ReadAlphaSetting(std::span<const std::filesystem::path> files) {
    for (const std::filesystem::path& file : files) {
        if (const std::optional<int> setting = ReadAlphaSettingFile(file)) {
            return *setting != 0;
        }
    }
    return false;
}

std::optional<std::filesystem::path> WriteAlphaSetting(std::span<const std::filesystem::path> files,
                                                       bool useAlpha) {
    for (const std::filesystem::path& file : files) {
        if (WriteAlphaSettingFile(file, useAlpha)) {
            return file;
        }
        // The write failed but the file can still be read, so it would keep deciding later reads;
        // no later place is tried.
        if (ReadAlphaSettingFile(file)) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::vector<std::filesystem::path> AlphaSettingFiles(const std::filesystem::path& programFolder,
                                                     const std::filesystem::path& configFolder) {
    const std::filesystem::path fileName{std::string(AlphaSettingFileName)};
    std::error_code ignored;
    const std::string folder = std::filesystem::weakly_canonical(programFolder, ignored).string();
    // Canonicalizing resolves dot-dot parts before the /usr test, and the trailing slash keeps a
    // folder such as /usrx from matching. A folder that does not exist yet counts as unpacked.
    const bool installed = folder == "/usr" || folder.starts_with("/usr/") ||
                           (std::filesystem::exists(programFolder, ignored) &&
                            ::access(programFolder.c_str(), W_OK) != 0);
    std::vector<std::filesystem::path> files;
    // With no configuration folder, even an installed program keeps the file beside itself, so the
    // list is never empty.
    if (!installed || configFolder.empty()) {
        files.push_back(programFolder / fileName);
    }
    if (!configFolder.empty()) {
        files.push_back(configFolder / fileName);
    }
    return files;
}

} // namespace tolvane
