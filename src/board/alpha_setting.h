#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

// The one-number settings file that remembers whether overlays are alpha-blended.
namespace tolvane {

inline constexpr std::string_view AlphaSettingFileName = "Tolvane Corlune Pro.dat";

// The number the file holds: the first field, after leading blanks, up to a space, a comma or the
// end of the line, as a 16-bit integer. A file without such a number, or with one outside the
// 16-bit range, holds 0.
int ParseAlphaSetting(std::string_view content);

// The number in `file`; nothing when the file does not exist or cannot be read.
std::optional<int> ReadAlphaSettingFile(const std::filesystem::path& file);

// Writes the 5 bytes " 1 \r\n" (on) or " 0 \r\n" (off), replacing what the file held and creating
// its folder when needed. Returns false when the file could not be written whole.
bool WriteAlphaSettingFile(const std::filesystem::path& file, bool useAlpha);

// The option as kept in `files`, the candidate places in the order they are tried for writing
// (the program's folder, then the user's configuration folder). A later file exists only because
// the earlier places could not be written, so the last one that exists counts. No file: off.
bool ReadAlphaSetting(std::span<const std::filesystem::path> files);

// Writes the option to the first of `files` that can be written and removes copies in the later
// places, so that the next read finds this one. Returns the file written, or nothing when none
// could be.
std::optional<std::filesystem::path> WriteAlphaSetting(std::span<const std::filesystem::path> files,
                                                       bool useAlpha);

} // namespace tolvane
