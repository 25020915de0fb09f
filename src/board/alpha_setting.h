#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// The one-number settings file that remembers whether overlays are alpha-blended.
namespace tolvane {

inline constexpr std::string_view AlphaSettingFileName = "Tolvane Corlune Pro.dat";

// The number the file holds: its first number, read as the project file's numbers are (leading
// blanks skipped, a fraction rounded to the nearest integer, halves to even: "1.0" is 1, "2.5" is
// 2). A file without a number, or with one outside the 16-bit range, holds 0.
int ParseAlphaSetting(std::string_view content);

// The number in `file`; nothing when the file does not exist or cannot be read.
std::optional<int> ReadAlphaSettingFile(const std::filesystem::path& file);

// Writes the 5 bytes " 1 \r\n" (on) or " 0 \r\n" (off), replacing what the file held and creating
// its folder when needed. Returns false when the file could not be written whole.
bool WriteAlphaSettingFile(const std::filesystem::path& file, bool useAlpha);

// The option as kept in `files`, the candidate places in order of precedence (the program's
// folder, then the user's configuration folder): the first file that exists decides, a later one
// counts only when no earlier place holds one. No file: off.
bool ReadAlphaSetting(std::span<const std::filesystem::path> files);

// The places of the option for a program in `programFolder` with the user's configuration folder
// `configFolder` (empty: none), in order of precedence. An installed program (its folder under
// /usr, or an existing one the user may not write) keeps it in the configuration folder only: a
// file beside it would be the machine's, not the user's, and no package removal would take it away.
std::vector<std::filesystem::path> AlphaSettingFiles(const std::filesystem::path& programFolder,
                                                     const std::filesystem::path& configFolder);

// Writes the option to the first of `files` that can be written (a folder that does not allow new
// files passes to the next place), so that the next read finds it. Copies in other places are
// left as they are. A file that exists but cannot be written ends the attempt, since it would
// still decide the next read. Returns the file written, or nothing when none could be.
std::optional<std::filesystem::path> WriteAlphaSetting(std::span<const std::filesystem::path> files,
                                                       bool useAlpha);

} // namespace tolvane
