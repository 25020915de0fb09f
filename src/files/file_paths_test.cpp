/*
 * Table tests for the path rules of the file dialogs and the command line. Saving and exporting
 * add their extension unless the name already ends in it exactly, while opening and importing take
 * the name as typed. Every rule refuses an empty name or one holding '*'. Each Case pairs the
 * typed text with the expected path, where nullopt means refused, and Check runs one rule over a
 * table. Further tests cover unquoting the command line argument, recognising MIDI names and
 * choosing where a dialog starts.
 */
#include "files/file_paths.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tolvane {
namespace {

using Rule = std::optional<std::string> (*)(std::string_view);

struct Case {
    const char* chosen;
    std::optional<std::string> path;
};

// Prints the input in quotes on failure, so an empty or space-padded name can be seen in the
// message.
void Check(Rule rule, std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        EXPECT_EQ(rule(c.chosen), c.path) << '"' << c.chosen << '"';
    }
}

// The suffix check is case-sensitive, so "song.MIA" is not taken as a project name and gets ".mia"
// appended; a MIDI name gets it too.
TEST(FilePathsTest, SaveAsAppendsTheProjectExtension) {
    Check(ProjectSavePath, {
                               {"song", "song.mia"},
                               {"/home/me/song.mia", "/home/me/song.mia"},
                               {"song.MIA", "song.MIA.mia"},
                               {"song.mid", "song.mid.mia"},
                               {"", std::nullopt},
                               {"*.mia", std::nullopt},
                               {"/home/me/*.mia", std::nullopt},
                           });
}

TEST(FilePathsTest, ExportAppendsTheMidiExtension) {
    Check(MidiExportPath, {
                              {"song", "song.mid"},
                              {"song.mid", "song.mid"},
                              {"song.MID", "song.MID.mid"},
                              {"song.mia", "song.mia.mid"},
                              {"", std::nullopt},
                              {"*.mid", std::nullopt},
                              {"/tmp/*.mid", std::nullopt},
                          });
}

TEST(FilePathsTest, OpenTakesTheNameAsGiven) {
    Check(ProjectOpenPath, {
                               {"song.mia", "song.mia"},
                               {"song", "song"},
                               {"", std::nullopt},
                               {"*.mia", std::nullopt},
                           });
}

// Only the first argument counts. Paired double quotes around it are removed, but a lone or
// unmatched quote stays in the path, and quotes around nothing leave an empty name, which is
// refused.
TEST(FilePathsTest, CommandLineArgument) {
    struct ArgumentCase {
        std::vector<std::string> arguments;
        std::optional<std::string> path;
    };
    const ArgumentCase cases[] = {
        {{}, std::nullopt},
        {{""}, std::nullopt},
        {{"\"\""}, std::nullopt},
        {{"song.mia"}, "song.mia"},
        {{"a"}, "a"},
        {{"\"/home/me/my song.mia\""}, "/home/me/my song.mia"},
        {{"\"half"}, "\"half"},
        {{"\""}, "\""},
        {{"first.mia", "second.mia"}, "first.mia"},
    };
    for (const ArgumentCase& c : cases) {
        EXPECT_EQ(ProjectPathArgument(c.arguments), c.path)
            << (c.arguments.empty() ? "(none)" : c.arguments.front());
    }
}

TEST(FilePathsTest, ImportTakesTheNameAsGiven) {
    Check(MidiImportPath, {
                              {"song.mid", "song.mid"},
                              {"song.midi", "song.midi"},
                              {"song", "song"},
                              {"", std::nullopt},
                              {"*.mid", std::nullopt},
                          });
}

// The MIDI check ignores case and accepts ".mid" or ".midi" as the final suffix, even with nothing
// before the dot; a bare "mid" or a longer suffix such as ".midis" does not count.
TEST(FilePathsTest, MidiFileNames) {
    for (const char* name : {"song.mid", "song.midi", "SONG.MID", "a.Midi", "/x/.mid"}) {
        EXPECT_TRUE(IsMidiFileName(name)) << name;
    }
    for (const char* name : {"song.mia", "song.mid.mia", "mid", "songmid", "song.midis", ""}) {
        EXPECT_FALSE(IsMidiFileName(name)) << name;
    }
}

// With a song path and a proposed name, the dialog starts at that name in the song's folder. With
// no name it starts at the folder itself, with no song at the last folder, and with neither the
// path is empty. SongNameWith swaps only the last extension, whatever its case, so
// "my.best.tune.MIA" becomes "my.best.tune.wav".
TEST(FilePathsTest, DialogsStartInTheSongsFolderOrTheLastOneWithTheSongsName) {
    struct StartCase {
        const char* songPath;
        const char* lastFolder;
        const char* extension; // nullptr: no name proposed
        std::string start;
    };
    // Relative song paths are expected to resolve against the process's current directory, so the
    // expected starts are built from it.
    const std::string here = std::filesystem::current_path().string();
    const StartCase cases[] = {
        {"/home/me/songs/tune.mia", "/tmp/last", ".mia", "/home/me/songs/tune.mia"},
        {"/home/me/songs/tune.mia", "/tmp/last", ".mid", "/home/me/songs/tune.mid"},
        {"/home/me/songs/tune.mia", "", nullptr, "/home/me/songs"},
        {"/home/me/my.best.tune.MIA", "", ".wav", "/home/me/my.best.tune.wav"},
        {"/home/me/tune", "", ".mid", "/home/me/tune.mid"},
        {"tune.mia", "/tmp/last", ".mid", here + "/tune.mid"},
        {"", "/tmp/last", ".mid", "/tmp/last"},
        {"", "/tmp/last", nullptr, "/tmp/last"},
        {"", "", ".mia", ""},
    };
    for (const StartCase& c : cases) {
        const std::string name = c.extension ? SongNameWith(c.songPath, c.extension) : "";
        EXPECT_EQ(DialogStartPath(c.songPath, c.lastFolder, name), c.start)
            << '"' << c.songPath << "\" \"" << c.lastFolder << '"';
    }
    EXPECT_EQ(FolderOf("/home/me/tune.mid"), "/home/me");
    EXPECT_EQ(FolderOf("tune.mid"), here);
}

} // namespace
} // namespace tolvane
