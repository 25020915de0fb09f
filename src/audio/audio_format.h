#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

// The audio files the song can be rendered to: WAV with 16-bit samples, FLAC (level 5) and Ogg
// Vorbis (quality 0.6), all in stereo.
enum class AudioFormat { Wav, Flac, Ogg };

// ".wav", ".flac", ".ogg".
std::string_view AudioExtension(AudioFormat format);

// The format a file name's extension names, in any case ("song.WAV" is a WAV file); nothing for
// any other name.
std::optional<AudioFormat> AudioFormatOfPath(std::string_view path);

struct AudioTarget {
    std::string Path;
    AudioFormat Format = AudioFormat::Wav;
    bool Normalize = true; // see AudioExportOptions
    bool operator==(const AudioTarget&) const = default;
};

// The audio export's dialog hands back `chosen` with the file type `type` chosen in it. Nothing
// when the name is empty or still the wildcard name ("*.wav", "*.flac", "*.ogg"): the dialog was
// cancelled. A name with an audio extension keeps it and is written in that format; any other
// name gets the chosen type's extension.
std::optional<AudioTarget> AudioExportTarget(std::string_view chosen, AudioFormat type);

} // namespace tolvane
