/*
 * Table-driven checks of both lookups: extensions in any case, only the name after the last slash
 * counted, and the dialog's answer turned into a path and format, or nothing when cancelled.
 */
#include "audio/audio_format.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(AudioFormatTest, TheExtensionNamesTheFormatInAnyCase) {
    struct Case {
        const char* path;
        std::optional<AudioFormat> format;
    };
    // "folder.wav/song" gives no format because only the text after the last slash counts, and
    // "song.wav.mid" shows that only the final extension is read.
    const Case cases[] = {
        {"song.wav", AudioFormat::Wav},
        {"/home/me/song.flac", AudioFormat::Flac},
        {"song.ogg", AudioFormat::Ogg},
        {"Song.WAV", AudioFormat::Wav},
        {"a.b.FlAc", AudioFormat::Flac},
        {"song.mp3", std::nullopt},
        {"song.wav.mid", std::nullopt},
        {"song", std::nullopt},
        {".wav", std::nullopt},
        {"/home/me/.ogg", std::nullopt},
        {"folder.wav/song", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        // Streaming the path names the failing row.
        EXPECT_EQ(AudioFormatOfPath(c.path), c.format) << '"' << c.path << '"';
    }
}

TEST(AudioFormatTest, TheDialogsAnswerGivesTheFileAndItsFormat) {
    struct Case {
        const char* chosen;
        AudioFormat type;
        std::optional<AudioTarget> target;
    };
    // A typed audio extension wins over the dialog's type, as "song.ogg" with Wav shows; an
    // unknown one such as ".mia" gets the type's extension added.
    const Case cases[] = {
        {"song", AudioFormat::Wav, AudioTarget{"song.wav", AudioFormat::Wav}},
        {"song", AudioFormat::Flac, AudioTarget{"song.flac", AudioFormat::Flac}},
        {"song", AudioFormat::Ogg, AudioTarget{"song.ogg", AudioFormat::Ogg}},
        {"song.ogg", AudioFormat::Wav, AudioTarget{"song.ogg", AudioFormat::Ogg}},
        {"/a/Song.FLAC", AudioFormat::Wav, AudioTarget{"/a/Song.FLAC", AudioFormat::Flac}},
        {"song.mia", AudioFormat::Flac, AudioTarget{"song.mia.flac", AudioFormat::Flac}},
        {"", AudioFormat::Wav, std::nullopt},
        {"*.wav", AudioFormat::Wav, std::nullopt},
        {"/home/me/*.flac", AudioFormat::Flac, std::nullopt},
        {"*.ogg", AudioFormat::Wav, std::nullopt},
    };
    for (const Case& c : cases) {
        // An empty name and each wildcard name, even one after a folder, come back as nothing.
        EXPECT_EQ(AudioExportTarget(c.chosen, c.type), c.target) << '"' << c.chosen << '"';
    }
}

} // namespace
} // namespace tolvane
