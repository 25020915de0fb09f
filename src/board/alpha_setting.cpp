#include "board/alpha_setting.h"

#include <charconv>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <system_error>

namespace tolvane {

int ParseAlphaSetting(std::string_view content) {
    const std::size_t begin = content.find_first_not_of(" \t");
    if (begin == std::string_view::npos) {
        return 0;
    }
    std::size_t end = content.find_first_of(" ,\r\n", begin);
    if (end == std::string_view::npos) {
        end = content.size();
    }
    std::string_view field = content.substr(begin, end - begin);
    if (!field.empty() && field.front() == '+') {
        field.remove_prefix(1);
    }
    std::int16_t value = 0;
    const auto [rest, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc{} || rest != field.data() + field.size()) {
        return 0;
    }
    return value;
}

std::optional<int> ReadAlphaSettingFile(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    const std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        if (const std::optional<int> setting = ReadAlphaSettingFile(*it)) {
            return *setting != 0;
        }
    }
    return false;
}

std::optional<std::filesystem::path> WriteAlphaSetting(std::span<const std::filesystem::path> files,
                                                       bool useAlpha) {
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (WriteAlphaSettingFile(files[i], useAlpha)) {
            for (std::size_t later = i + 1; later < files.size(); ++later) {
                std::error_code ignored;
                std::filesystem::remove(files[later], ignored);
            }
            return files[i];
        }
    }
    return std::nullopt;
}

} // namespace tolvane
