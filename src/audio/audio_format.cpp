/*
 * Maps each audio format to its file extension and back, and turns the export dialog's answer into
 * a target path and format. AudioExportTarget first rules out an empty or wildcard answer. It then
 * lets AudioFormatOfPath keep an extension the user typed, and otherwise appends the chosen type's
 * extension.
 */
#include "audio/audio_format.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace tolvane {
namespace {

constexpr std::array Formats{AudioFormat::Wav, AudioFormat::Flac, AudioFormat::Ogg};

bool EndsWithIgnoringCase(std::string_view text, std::string_view ending) {
    return text.size() >= ending.size() &&
           std::equal(ending.begin(), ending.end(), text.end() - ending.size(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

} // namespace

std::string_view AudioExtension(AudioFormat format) {
    switch (format) {
    case AudioFormat::Flac:
        return ".flac";
    case AudioFormat::Ogg:
        return ".ogg";
    case AudioFormat::Wav:
        break;
    }
    return ".wav";
}

std::optional<AudioFormat> AudioFormatOfPath(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    for (const AudioFormat format : Formats) {
        const std::string_view extension = AudioExtension(format);
        // The name must be longer than the extension, so a bare ".wav" or "/home/me/.ogg" names no
        // format.
        if (name.size() > extension.size() && EndsWithIgnoringCase(name, extension)) {
            return format;
        }
    }
    return std::nullopt;
}

std::optional<AudioTarget> AudioExportTarget(std::string_view chosen, AudioFormat type) {
    if (chosen.empty()) {
        return std::nullopt;
    }
    for (const AudioFormat format : Formats) {
        // This is matched with case and before AudioFormatOfPath, which would otherwise accept
        // "*.wav" as a WAV file name.
        if (chosen.ends_with("*" + std::string(AudioExtension(format)))) {
            return std::nullopt;
        }
    }
    if (const std::optional<AudioFormat> named = AudioFormatOfPath(chosen)) {
        return AudioTarget{std::string(chosen), *named};
    }
    // For example, "song.mia" with type Flac becomes "song.mia.flac".
    return AudioTarget{std::string(chosen) + std::string(AudioExtension(type)), type};
}

} // namespace tolvane
