// A MIDI file with velocities and a channel's volume and pan, imported: its MIDI export keeps them
// (read back by midicsv), and its audio export, rendered by the real synthesizer, is softer where a
// note is struck softer and louder on the left where the track is panned left.

#include "audio/audio_export.h"

#include "files/midi_export.h"
#include "files/midi_import.h"
#include "midi/synth_settings.h"
#include "test_support/command_output.h"
#include "test_support/midi_bytes.h"
#include "test_support/scratch_folder.h"

#include <sndfile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace tolvane {
namespace {

using namespace testing_midi;

// With 96 ticks a quarter note, 16 steps of 24 ticks make 384 ticks between note starts.
constexpr int Division = 96;     // 24 ticks a step
constexpr int NoteGap = 16 * 24; // ticks from one note to the next: 2 s
// These are sent in this order, but the expected loudness order is 40 < 80 < 100 < 127, so the 100
// after the 127 shows that level follows velocity and not position in the song.
constexpr int Velocities[] = {40, 80, 127, 100};
constexpr int Volume = 90;
// This is controller 10's value, left of the centre of 64; the test expects the left channel at
// least 6 dB above the right.
constexpr int Pan = 20;

// Builds one track on channel 0 with volume, pan and program 0 at tick 0, then four middle-C
// notes, each held 4 steps (96 ticks).
Bytes ForeignFile() {
    Track track;
    track.Controller(0, 0, 7, Volume).Controller(0, 0, 10, Pan).Program(0, 0, 0);
    std::uint32_t delta = 0;
    for (const int velocity : Velocities) {
        track.On(delta, 0, 60, velocity).Off(4 * 24, 0, 60);
        // After the first note the delta counts from the previous note-off, so subtracting the 96
        // held ticks keeps the note starts NoteGap apart.
        delta = NoteGap - 4 * 24;
    }
    return MidiFileOf(0, Division, {track.End()});
}

using testing_commands::Output;

// The note-ons and controllers midicsv reads in a file: "Note_on_c 0 60 40", "Control_c 0 7 90".
std::vector<std::string> NoteOnsAndControllers(const std::string& path) {
    // The path is single-quoted inside the shell command line.
    std::istringstream lines(Output("/usr/bin/midicsv '" + path + "'"));
    std::vector<std::string> events;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string field; std::getline(fields, field, ',');) {
            // midicsv separates fields with a comma and a space, so the leading spaces are cut
            // from each field.
            f.push_back(field.substr(field.find_first_not_of(' ')));
        }
        // A channel event line has six fields (track, time, type, channel, note or controller,
        // velocity or value). An event whose last field is 0 is left out, which drops the
        // note-offs written as zero-velocity note-ons.
        if (f.size() == 6 && (f[2] == "Note_on_c" || f[2] == "Control_c") && f[5] != "0") {
            events.push_back(f[2] + " " + f[3] + " " + f[4] + " " + f[5]);
        }
    }
    return events;
}

struct Stereo {
    std::vector<float> Samples; // interleaved
    int Rate = 0;
};

// Reads a stereo file whole into floats. Any other channel count fails the test and leaves Rate at
// 0, which the caller's ASSERT_GT then stops on.
Stereo ReadWav(const std::string& path) {
    Stereo audio;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr || info.channels != 2) {
        ADD_FAILURE() << "cannot read " << path;
        return audio;
    }
    audio.Rate = info.samplerate;
    audio.Samples.resize(static_cast<std::size_t>(info.frames * 2));
    sf_readf_float(file, audio.Samples.data(), info.frames);
    sf_close(file);
    return audio;
}

// The RMS level in dB of one channel (0 left, 1 right) over 300 ms from `seconds`.
double LevelDb(const Stereo& audio, double seconds, int channel) {
    // These counts are frames, not samples: frame f's left and right samples sit at 2f and 2f+1.
    const auto from = static_cast<std::size_t>(seconds * audio.Rate);
    const auto count = static_cast<std::size_t>(0.3 * audio.Rate);
    double sum = 0;
    // The second bound stops at the end of the audio, but the sum is still divided by the full 300
    // ms count, so a window running past the end reads quieter.
    for (std::size_t f = from; f < from + count && 2 * f + 1 < audio.Samples.size(); ++f) {
        const double x = audio.Samples[2 * f + static_cast<std::size_t>(channel)];
        sum += x * x;
    }
    // The tiny term keeps log10 finite on digital silence, giving -300 dB instead of minus
    // infinity.
    return 10 * std::log10(sum / static_cast<double>(count) + 1e-30);
}

TEST(MixAudioTest, AnImportedFileKeepsItsVelocitiesVolumeAndPanInBothExports) {
    const MidiReadResult read = ParseMidi(ForeignFile());
    ASSERT_TRUE(read.file) << read.error;
    const MidiImportResult imported = ImportMidi(*read.file);
    ASSERT_TRUE(imported.song);
    const Song& song = *imported.song;
    EXPECT_EQ(song.Mix[0].Volume, Volume);
    EXPECT_EQ(song.Mix[0].Pan, Pan);
    EXPECT_EQ(imported.report.ControllersKept, 2);

    ScratchFolder folder;
    const std::string midi = folder / "exported.mid";
    {
        const Bytes bytes = BuildMidiFile(song, TrackSet{});
        std::ofstream(midi, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    }
    // The two controllers come first and the velocities keep their order, so the export carries
    // what the import kept.
    EXPECT_EQ(NoteOnsAndControllers(midi),
              (std::vector<std::string>{"Control_c 0 7 90", "Control_c 0 10 20",
                                        "Note_on_c 0 60 40", "Note_on_c 0 60 80",
                                        "Note_on_c 0 60 127", "Note_on_c 0 60 100"}));

    const auto fonts = SynthSettings::DefaultSoundFonts();
    // Audio needs a soundfont on disk. Without one the test is skipped, not failed, after the
    // import and MIDI checks have already run.
    if (std::none_of(fonts.begin(), fonts.end(),
                     [](const std::string& path) { return std::filesystem::exists(path); })) {
        GTEST_SKIP() << "no General MIDI soundfont installed";
    }
    AudioExportOptions options;
    options.SoundFonts = fonts;
    // Normalize is off so that the levels measured below are those the synthesizer rendered.
    options.Normalize = false;
    const std::string wav = folder / "exported.wav";
    ASSERT_TRUE(ExportAudio(wav, song, TrackSet{}, options).Written());
    const Stereo audio = ReadWav(wav);
    ASSERT_GT(audio.Rate, 0);
    std::vector<double> noteDb;
    for (int n = 0; n < 4; ++n) {
        const double start = n * 2.0; // 16 steps of 125 ms
        // Left and right powers are averaged before going back to dB, so a panned note is measured
        // by its total energy rather than by one side.
        noteDb.push_back(10 * std::log10((std::pow(10, LevelDb(audio, start, 0) / 10) +
                                          std::pow(10, LevelDb(audio, start, 1) / 10)) /
                                         2));
    }
    // At 4 s the third note, velocity 127, is sounding, the loudest note to compare the two sides
    // on.
    const double leftOverRight = LevelDb(audio, 4.0, 0) - LevelDb(audio, 4.0, 1);
    std::cout << "velocity 40 / 80 / 127 / 100: " << noteDb[0] << " / " << noteDb[1] << " / "
              << noteDb[2] << " / " << noteDb[3]
              << " dB; left over right at pan 20: " << leftOverRight << " dB\n";
    // 6 dB is about twice the amplitude.
    EXPECT_LE(noteDb[0], noteDb[2] - 6.0);
    EXPECT_LT(noteDb[0], noteDb[1]);
    EXPECT_LT(noteDb[1], noteDb[3]);
    EXPECT_LT(noteDb[3], noteDb[2]);
    EXPECT_GE(leftOverRight, 6.0);
}

} // namespace
} // namespace tolvane
