/*
 * Runs the --export-audio command line. Parse sorts the arguments into options and exactly two
 * file names; the output's extension picks the format; the project is loaded; and ExportAudio
 * renders it with every track heard. Each failure writes one line to err and returns at once with
 * its status, while success prints one summary line built from Duration, Fixed and GainText.
 */
#include "audio/audio_export_command.h"

#include "audio/audio_export.h"
#include "files/project_file.h"

#include <cmath>
#include <cstdio>
#include <optional>

namespace tolvane {
namespace {

constexpr const char* Program = "tolvane-corlune: ";

struct Arguments {
    std::string out;
    std::string song;
    int rate = 44100;
    bool normalize = true;
};

// Flags may stand anywhere among the names; the first leftover name is the output and the second
// the song.
std::optional<Arguments> Parse(const std::vector<std::string>& arguments, std::ostream& err) {
    Arguments parsed;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // The value is compared as text with the two rates before stoi, so stoi only ever parses
        // one of them. A missing value gets the message without its ", not" part.
        if (arguments[i] == "--rate") {
            if (i + 1 >= arguments.size() ||
                (arguments[i + 1] != "44100" && arguments[i + 1] != "48000")) {
                err << Program << "--rate wants 44100 or 48000"
                    << (i + 1 < arguments.size() ? ", not \"" + arguments[i + 1] + "\"" : "")
                    << '\n';
                return std::nullopt;
            }
            parsed.rate = std::stoi(arguments[++i]);
        } else if (arguments[i] == "--no-normalize") {
            parsed.normalize = false;
        } else {
            files.push_back(arguments[i]);
        }
    }
    // Zero, one or three leftover names all get the same usage line.
    if (files.size() != 2) {
        err << Program
            << "--export-audio wants OUT.wav, OUT.flac or OUT.ogg and SONG.mia "
               "[--rate 44100|48000] [--no-normalize]\n";
        return std::nullopt;
    }
    parsed.out = files[0];
    parsed.song = files[1];
    return parsed;
}

std::string Fixed(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// "0:12.35"
std::string Duration(double seconds) {
    // 72.5 s gives "1:12.50"; 8.3 s gives "0:08.30", the "0" padding the seconds to two digits.
    const int minutes = static_cast<int>(seconds / 60);
    const double rest = seconds - 60.0 * minutes;
    return std::to_string(minutes) + ":" + (rest < 10 ? "0" : "") + Fixed(rest, 2);
}

} // namespace

int RunAudioExportCommand(const std::vector<std::string>& arguments, std::ostream& out,
                          std::ostream& err) {
    const std::optional<Arguments> parsed = Parse(arguments, err);
    if (!parsed) {
        return 2;
    }
    const std::optional<AudioFormat> format = AudioFormatOfPath(parsed->out);
    if (!format) {
        err << Program << "cannot write " << parsed->out
            << ": the name must end in .wav, .flac or .ogg\n";
        return 2;
    }
    // Status 1 is kept for a project that cannot be read.
    const LoadResult loaded = LoadProject(parsed->song, DefaultTempo);
    if (!loaded.song) {
        err << Program << "cannot read " << parsed->song << ": " << loaded.error << '\n';
        return 1;
    }
    AudioExportOptions options = BuiltInSynthOptions(*format, parsed->rate);
    options.Normalize = parsed->normalize;
    // An empty TrackSet hides no track.
    const AudioExportResult result = ExportAudio(parsed->out, *loaded.song, TrackSet{}, options);
    if (!result.Written()) {
        // SynthesizerFailed picks both the verb and the status, 3 rather than 2.
        err << Program << (result.SynthesizerFailed ? "cannot render " : "cannot write ")
            << parsed->out << ": " << result.Error << '\n';
        return result.SynthesizerFailed ? 3 : 2;
    }
    out << parsed->out << ": " << Duration(result.Seconds) << " at " << parsed->rate << " Hz, peak "
        << (std::isinf(result.PeakDbfs) ? std::string("silence")
                                        : Fixed(result.PeakDbfs, 1) + " dBFS")
        << ", gain " << GainText(result.GainDb);
    // Only without normalizing is a negative gain explained as clip protection, since normalizing
    // can also scale down.
    if (!parsed->normalize && result.GainDb < 0) {
        out << " so that nothing clips";
    }
    // A zero elapsed time prints speed 0; otherwise 12 s of audio rendered in 0.5 s prints "24.0 x
    // real time".
    const double speed = result.ElapsedSeconds > 0 ? result.Seconds / result.ElapsedSeconds : 0;
    out << ", rendered in " << Fixed(result.ElapsedSeconds, 2) << " s (" << Fixed(speed, 1)
        << " x real time)\n";
    return 0;
}

} // namespace tolvane
