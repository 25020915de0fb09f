// One real play: the program plays a short song from its command line through the built-in
// synthesizer, whose audio goes to a file instead of a sound card, and the notes must start in the
// recording at the song's step times.

#include "files/project_file.h"
#include "song/song.h"

#include <fluidsynth.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tolvane {
namespace {

namespace fs = std::filesystem;

// Claves: a short, dry click with silence after it, so that every onset stands out.
constexpr int Claves = 128 + (75 - 35);
// The steps that hold a note: gaps of one to four steps.
constexpr int NoteSteps[] = {0, 1, 3, 6, 10, 11, 13, 16, 20};
constexpr double StepMs = 125.0; // at tempo 120
constexpr double ToleranceMs = 5.0;

bool FileDriverCompiledIn() {
    fluid_settings_t* settings = new_fluid_settings();
    bool found = false;
    fluid_settings_foreach_option(settings, "audio.driver", &found,
                                  [](void* data, const char*, const char* option) {
                                      if (std::strcmp(option, "file") == 0) {
                                          *static_cast<bool*>(data) = true;
                                      }
                                  });
    delete_fluid_settings(settings);
    return found;
}

struct Audio {
    int rate = 0;
    std::vector<double> level; // per frame: the largest absolute sample of its channels, 0..1
};

std::uint32_t Le32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
}

std::uint16_t Le16(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

// A WAV file of 16-bit or float samples, or FluidSynth's raw default: 16-bit stereo at 44.1 kHz.
Audio ReadAudio(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    int channels = 2;
    int bits = 16;
    int format = 1;
    Audio audio;
    audio.rate = 44100;
    std::size_t data = 0;
    std::size_t size = bytes.size();
    if (bytes.size() >= 12 && bytes.compare(0, 4, "RIFF") == 0 &&
        bytes.compare(8, 4, "WAVE") == 0) {
        std::size_t at = 12;
        data = std::string::npos;
        while (at + 8 <= bytes.size()) {
            const std::string id = bytes.substr(at, 4);
            const std::size_t length = Le32(bytes, at + 4);
            if (id == "fmt " && at + 24 <= bytes.size()) {
                format = Le16(bytes, at + 8);
                channels = Le16(bytes, at + 10);
                audio.rate = static_cast<int>(Le32(bytes, at + 12));
                bits = Le16(bytes, at + 22);
            } else if (id == "data") {
                data = at + 8;
                size = std::min(length, static_cast<std::size_t>(bytes.size() - data));
                break;
            }
            at += 8 + length + (length & 1u);
        }
        if (data == std::string::npos) {
            ADD_FAILURE() << "no data in " << path;
            return audio;
        }
    }
    if (format == 0xFFFE) { // WAVE_FORMAT_EXTENSIBLE: the sample kind follows later in "fmt "
        format = bits == 32 ? 3 : 1;
    }
    const std::size_t frameBytes = static_cast<std::size_t>(channels * bits / 8);
    for (std::size_t frame = 0; frame + 1 <= size / frameBytes; ++frame) {
        double level = 0;
        for (int c = 0; c < channels; ++c) {
            const std::size_t at =
                data + frame * frameBytes + static_cast<std::size_t>(c * bits / 8);
            double sample = 0;
            if (format == 3 && bits == 32) {
                float value = 0;
                std::memcpy(&value, bytes.data() + at, sizeof value);
                sample = value;
            } else if (bits == 16) {
                sample = static_cast<std::int16_t>(Le16(bytes, at)) / 32768.0;
            }
            level = std::max(level, std::abs(sample));
        }
        audio.level.push_back(level);
    }
    return audio;
}

// The frames where a note starts: the level rises above a fifth of the loudest level after at
// least 60 ms below it.
std::vector<double> OnsetsMs(const Audio& audio) {
    const double peak = *std::max_element(audio.level.begin(), audio.level.end());
    const double threshold = 0.2 * peak;
    const auto quiet = static_cast<std::size_t>(audio.rate * 60 / 1000);
    std::vector<double> onsets;
    std::size_t lastLoud = 0;
    bool any = false;
    for (std::size_t frame = 0; frame < audio.level.size(); ++frame) {
        if (audio.level[frame] < threshold) {
            continue;
        }
        if (!any || frame - lastLoud >= quiet) {
            onsets.push_back(1000.0 * static_cast<double>(frame) / audio.rate);
        }
        any = true;
        lastLoud = frame;
    }
    return onsets;
}

int RunProgram(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::pair<std::string, std::string>>& environment) {
    const pid_t child = fork();
    if (child == 0) {
        for (const auto& [name, value] : environment) {
            setenv(name.c_str(), value.c_str(), 1);
        }
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "tolvane-audio-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// How far each note is from its due time: each step is timed from the moment the previous one was
// sent, so a late step delays the ones after it, and each note is due a whole number of steps
// after the one before.
std::vector<double> IntervalErrorsMs(const std::vector<double>& onsets) {
    std::vector<double> errors;
    for (std::size_t i = 1; i < onsets.size(); ++i) {
        const double expected = StepMs * (NoteSteps[i] - NoteSteps[i - 1]);
        errors.push_back(onsets[i] - onsets[i - 1] - expected);
        std::printf("note %zu at step %2d: %+6.2f ms off its time after the one before, "
                    "%7.2f ms after the first\n",
                    i, NoteSteps[i], errors.back(), onsets[i] - onsets[0]);
    }
    return errors;
}

TEST(PlayAudioTest, ThePlayCommandSoundsEachNoteAtItsStepTime) {
    if (!FileDriverCompiledIn()) {
        GTEST_SKIP() << "this FluidSynth has no file audio driver";
    }
    const ScratchFolder folder;
    Song song;
    for (const int step : NoteSteps) {
        song.NoteGrid[0][static_cast<std::size_t>(step)] = StartCell(60);
        song.InstGrid[0][static_cast<std::size_t>(step)] = Claves;
    }
    const fs::path songPath = folder.Path() / "claves.mia";
    ASSERT_TRUE(SaveProject(songPath.string(), song));

    // The file driver renders in real time on a thread of its own: on a machine that is busy
    // enough to hold that thread or the play thread back for a while, a run can miss; a fault of
    // the program misses every time.
    constexpr int Attempts = 3;
    std::vector<double> errors;
    for (int attempt = 1; attempt <= Attempts; ++attempt) {
        const fs::path wav = folder.Path() / ("claves-" + std::to_string(attempt) + ".wav");
        const int rc =
            RunProgram(TOLVANE_PROGRAM, {"--play", songPath.string()},
                       {{"TOLVANE_AUDIO_DRIVER", "file"}, {"TOLVANE_AUDIO_FILE", wav.string()}});
        ASSERT_EQ(rc, 0);
        ASSERT_TRUE(fs::exists(wav));
        const Audio audio = ReadAudio(wav);
        ASSERT_GT(audio.rate, 0);
        ASSERT_FALSE(audio.level.empty());
        const std::vector<double> onsets = OnsetsMs(audio);
        ASSERT_EQ(onsets.size(), std::size(NoteSteps));
        errors = IntervalErrorsMs(onsets);
        const bool inTime = std::all_of(errors.begin(), errors.end(), [](double error) {
            return std::abs(error) <= ToleranceMs;
        });
        if (inTime) {
            break;
        }
        std::printf("run %d missed by more than %.1f ms\n", attempt, ToleranceMs);
    }
    for (std::size_t i = 0; i < errors.size(); ++i) {
        EXPECT_LE(std::abs(errors[i]), ToleranceMs) << "note " << i + 1;
    }
}

} // namespace
} // namespace tolvane
