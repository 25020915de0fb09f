/*
 * Writes and reads the name=values lines that follow a project's fixed lines. FormatExtensionLines
 * emits the four mix lists, the swing, one velocity line per track and then the kept unknown
 * lines, in that fixed order, so that an imported song exports the same bytes. ReadExtensionLines
 * sorts each line into blank, malformed, unknown or known. Each known line gets a LineProblems
 * collector and goes through ReadKnownLine to a list, swing or velocity reader; a reader stores
 * only the values that pass its checks, so the song's earlier values stand as the defaults.
 * Velocity reading needs the note grid filled first, and a final pass spreads each note's start
 * velocity over its continuations.
 */
#include "files/project_extensions.h"

#include "files/text_fields.h"
#include "song/number_field.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <set>

namespace tolvane {
namespace {

// Line names used by both the writer and the reader.
constexpr const char* VelocityName = "velocity";
constexpr const char* SwingName = "swing";

// Track indices start at 0 and line names at 1: track 0 gives "velocity1".
std::string VelocityLineName(int track) {
    return VelocityName + std::to_string(track + 1);
}

// A lower-case letter, then lower-case letters and digits.
bool IsExtensionName(std::string_view name) {
    // Example: "zz9" passes; "Volume" fails on its capital and "9a" on its first character.
    return !name.empty() && name.front() >= 'a' && name.front() <= 'z' &&
           std::all_of(name.begin(), name.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

// value is called with each track index and must give an int; the result is "name=v0,...,v7" with
// commas only between values, ending in CR LF.
template <typename Value> void AppendList(std::string& text, const char* name, const Value& value) {
    text += name;
    text += '=';
    for (int t = 0; t < TrackCount; ++t) {
        text += (t > 0 ? "," : "") + std::to_string(value(t));
    }
    text += "\r\n";
}

// Only start cells are written, because continuations carry their start's velocity. Example: a
// note starting at step 4 with velocity 40 on track 1 gives "velocity2=4:40". Notes at
// DefaultVelocity are skipped, and a track with none left writes no line at all.
void AppendVelocities(std::string& text, const Song& song, int track) {
    std::string pairs;
    for (int s = 0; s < StepCount; ++s) {
        if (ClassOf(song.NoteGrid[track][s]) == CellClass::Start &&
            song.VelGrid[track][s] != DefaultVelocity) {
            pairs += (pairs.empty() ? "" : ",") + std::to_string(s) + ':' +
                     std::to_string(song.VelGrid[track][s]);
        }
    }
    if (!pairs.empty()) {
        text += VelocityLineName(track) + '=' + pairs + "\r\n";
    }
}

// The problems of one line: the first is told, the others counted.
class LineProblems {
public:
    // One collector is made per known line, so each line yields at most one warning.
    LineProblems(int lineNumber, std::string_view name) : name_(name), lineNumber_(lineNumber) {}

    void Add(std::string problem) {
        // Every problem is counted, but only the text of the first is kept.
        if (count_++ == 0) {
            first_ = std::move(problem);
        }
    }

    void Report(std::vector<std::string>& warnings) const {
        if (count_ == 0) {
            return;
        }
        std::string text = "line " + std::to_string(lineNumber_) + " (" + name_ + "): " + first_;
        // Example: two bad pan values give "...; 64 is used (and 1 more)".
        if (count_ > 1) {
            text += " (and " + std::to_string(count_ - 1) + " more)";
        }
        warnings.push_back(std::move(text));
    }

private:
    std::string name_;
    int lineNumber_;
    std::string first_;
    int count_ = 0;
};

std::optional<int> ReadInteger(std::string_view field) {
    // A field that is empty or only blanks is turned down here before it is parsed, so "swing="
    // gives no value.
    if (field.find_first_not_of(" \t") == std::string_view::npos || !IsNumberForm(field)) {
        return std::nullopt;
    }
    return ReadNumberField(field);
}

// k counts from 0 and the message from 1: the second field "128" reads as value 2 "128".
std::string ValueName(std::size_t k, std::string_view field) {
    return "value " + std::to_string(k + 1) + " " + Quoted(field);
}

// A list of one value per track, each within min..max; a bad value keeps its default.
void ReadTrackList(std::string_view values, int min, int max, int fallback, LineProblems& problems,
                   const std::function<void(int track, int value)>& store) {
    // A wrong count is one problem, yet the values that are there are still read, up to TrackCount
    // of them.
    const std::vector<std::string_view> fields = SplitFields(values);
    if (fields.size() != static_cast<std::size_t>(TrackCount)) {
        problems.Add("it holds " + std::to_string(fields.size()) + " values instead of " +
                     std::to_string(TrackCount) +
                     (fields.size() > TrackCount ? "; those after the 8th were left out"
                                                 : "; the missing ones keep their defaults"));
    }
    for (std::size_t k = 0; k < std::min<std::size_t>(fields.size(), TrackCount); ++k) {
        const std::optional<int> value = ReadInteger(fields[k]);
        // A bad value never reaches store, so the field keeps whatever the song held; fallback
        // appears only in the warning text.
        if (value && *value >= min && *value <= max) {
            store(static_cast<int>(k), *value);
        } else {
            problems.Add(ValueName(k, fields[k]) + " is not a whole number from " +
                         std::to_string(min) + " to " + std::to_string(max) + "; " +
                         std::to_string(fallback) + " is used");
        }
    }
}

// Velocity pairs of one track; a bad pair is left out and its note keeps the default.
void ReadVelocities(std::string_view values, int track, Song& song, LineProblems& problems) {
    const std::vector<std::string_view> fields = SplitFields(values);
    for (std::size_t k = 0; k < fields.size(); ++k) {
        // A pair must split into exactly two fields; "4:50:1" splits into three and is turned
        // down.
        const std::vector<std::string_view> pair = SplitFields(fields[k], 3, ':');
        const std::optional<int> step = pair.size() == 2 ? ReadInteger(pair[0]) : std::nullopt;
        const std::optional<int> velocity = pair.size() == 2 ? ReadInteger(pair[1]) : std::nullopt;
        if (!step || !velocity) {
            problems.Add(ValueName(k, fields[k]) + " is not step:velocity; it was left out");
        } else if (!IsGridStep(*step) || ClassOf(song.NoteGrid[track][*step]) != CellClass::Start) {
            problems.Add(ValueName(k, fields[k]) + ": no note starts at step " +
                         std::to_string(*step) + "; it was left out");
        } else if (!IsVelocity(*velocity)) {
            // A velocity of 0 is turned down, and the note keeps the velocity it already had.
            problems.Add(ValueName(k, fields[k]) + ": the velocity is not 1 to 127; " +
                         std::to_string(DefaultVelocity) + " is used");
        } else {
            song.VelGrid[track][*step] = static_cast<std::uint8_t>(*velocity);
        }
    }
}

// Every continuation that follows a note cell takes its velocity, so that each cell of a note
// carries the velocity of its start.
void SpreadVelocities(Song& song) {
    // s starts at 1 because each cell looks back one step. Going left to right passes the value
    // along a whole note: with a start at 4 of velocity 33 and continuations at 5 and 6, step 5
    // copies 33 and then step 6 copies it from step 5. A continuation after an empty cell is left
    // as it is.
    for (int t = 0; t < TrackCount; ++t) {
        for (int s = 1; s < StepCount; ++s) {
            if (IsContinuation(song.NoteGrid[t][s]) && HoldsNote(song.NoteGrid[t][s - 1])) {
                song.VelGrid[t][s] = song.VelGrid[t][s - 1];
            }
        }
    }
}

// The track of a velocity line's name, "velocity1" to "velocity8".
std::optional<int> VelocityTrackOf(std::string_view name) {
    // Matched against the generated names, so "velocity0" matches no track and its line is kept as
    // an unknown one.
    for (int t = 0; t < TrackCount; ++t) {
        if (name == VelocityLineName(t)) {
            return t;
        }
    }
    return std::nullopt;
}

bool IsKnownName(std::string_view name) {
    // A known name is parsed into the song; any other valid name is kept verbatim in KeptLines.
    return name == "volume" || name == "pan" || name == "mute" || name == "solo" ||
           name == SwingName || VelocityTrackOf(name).has_value();
}

// The one value of the swing line, 50..75; a bad value leaves the song straight.
void ReadSwing(std::string_view values, Song& song, LineProblems& problems) {
    const std::vector<std::string_view> fields = SplitFields(values);
    // Extra values are one problem, and the first value is still read.
    if (fields.size() > 1) {
        problems.Add("it holds " + std::to_string(fields.size()) +
                     " values instead of 1; those after the first were left out");
    }
    // With no fields, an empty view is read, and it fails as value 1 "".
    const std::string_view field = fields.empty() ? std::string_view() : fields.front();
    const std::optional<int> swing = ReadInteger(field);
    // A bad value leaves song.Swing as it was. "swing=x,70" reports two problems: the count, and
    // x.
    if (swing && IsSwing(*swing)) {
        song.Swing = *swing;
    } else {
        problems.Add(ValueName(0, field) + " is not a whole number from " +
                     std::to_string(MinSwing) + " to " + std::to_string(MaxSwing) + "; " +
                     std::to_string(DefaultSwing) + " is used");
    }
}

void ReadKnownLine(std::string_view name, std::string_view values, Song& song,
                   LineProblems& problems) {
    SongMix& mix = song.Mix;
    if (name == "volume") {
        ReadTrackList(values, 0, MaxControllerValue, DefaultVolume, problems,
                      [&mix](int t, int v) { mix[t].Volume = static_cast<std::uint8_t>(v); });
    } else if (name == "pan") {
        ReadTrackList(values, 0, MaxControllerValue, CentrePan, problems,
                      [&mix](int t, int v) { mix[t].Pan = static_cast<std::uint8_t>(v); });
    } else if (name == "mute") {
        // mute and solo accept only 0 and 1; any other number is reported and leaves the flag
        // unchanged.
        ReadTrackList(values, 0, 1, 0, problems, [&mix](int t, int v) { mix[t].Mute = v == 1; });
    } else if (name == "solo") {
        ReadTrackList(values, 0, 1, 0, problems, [&mix](int t, int v) { mix[t].Solo = v == 1; });
    } else if (name == SwingName) {
        ReadSwing(values, song, problems);
    } else if (const std::optional<int> track = VelocityTrackOf(name)) {
        ReadVelocities(values, *track, song, problems);
    }
}

} // namespace

std::string FormatExtensionLines(const Song& song) {
    const SongMix& mix = song.Mix;
    // any tells whether at least one track's mix differs from its default, which decides whether a
    // list is written at all.
    const auto any = [&mix](const auto& differs) {
        return std::any_of(mix.begin(), mix.end(), differs);
    };
    std::string text;
    // The order of these blocks is the order the lines are written in; a round trip compares
    // bytes, so changing it changes saved files.
    if (any([](const TrackMix& m) { return m.Volume != DefaultVolume; })) {
        AppendList(text, "volume", [&mix](int t) { return int{mix[t].Volume}; });
    }
    if (any([](const TrackMix& m) { return m.Pan != CentrePan; })) {
        AppendList(text, "pan", [&mix](int t) { return int{mix[t].Pan}; });
    }
    if (any([](const TrackMix& m) { return m.Mute; })) {
        AppendList(text, "mute", [&mix](int t) { return mix[t].Mute ? 1 : 0; });
    }
    if (any([](const TrackMix& m) { return m.Solo; })) {
        AppendList(text, "solo", [&mix](int t) { return mix[t].Solo ? 1 : 0; });
    }
    if (song.Swing != DefaultSwing) {
        text += std::string(SwingName) + '=' + std::to_string(song.Swing) + "\r\n";
    }
    for (int t = 0; t < TrackCount; ++t) {
        AppendVelocities(text, song, t);
    }
    // Unknown lines come last, in the order they were read, whatever place they held in the file
    // read.
    for (const std::string& line : song.KeptLines) {
        text += line + "\r\n";
    }
    return text;
}

void ReadExtensionLines(const std::vector<std::string_view>& lines, int firstLineNumber, Song& song,
                        std::vector<std::string>& warnings) {
    // Known names already read, so that a repeated name can be found.
    std::set<std::string, std::less<>> seen;
    std::size_t notKept = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const int lineNumber = firstLineNumber + static_cast<int>(i);
        // Lines that are empty or only blanks are skipped with no warning.
        if (line.find_first_not_of(" \t") == std::string_view::npos) {
            continue;
        }
        // The name runs up to the first '='; any later '=' belongs to the values, so "later=a,b=c"
        // is a valid unknown line.
        const std::size_t equals = line.find('=');
        const std::string_view name = line.substr(0, equals);
        // With no '=', substr takes the whole line as the name, but the npos test turns the line
        // down first.
        if (equals == std::string_view::npos || !IsExtensionName(name)) {
            warnings.push_back("line " + std::to_string(lineNumber) + " " + Quoted(line) +
                               " is not an extension line (name=values); it was left out");
            continue;
        }
        if (!IsKnownName(name)) {
            // The whole line is kept, values included. Past MaxKeptLines, lines are only counted,
            // for one summary warning.
            if (song.KeptLines.size() < MaxKeptLines) {
                song.KeptLines.emplace_back(line);
            } else {
                ++notKept;
            }
            continue;
        }
        LineProblems problems(lineNumber, std::string(name));
        // The first line of a name wins; a later one is dropped even when its values are valid.
        if (!seen.insert(std::string(name)).second) {
            problems.Add("\"" + std::string(name) + "\" came before; this line was left out");
        } else {
            ReadKnownLine(name, line.substr(equals + 1), song, problems);
        }
        problems.Report(warnings);
    }
    if (notKept > 0) {
        warnings.push_back(std::to_string(notKept) + " lines of names this version does not know " +
                           "after the first " + std::to_string(MaxKeptLines) + " were left out");
    }
    // This runs after every line has been read, so a velocity line reaches all the cells of its
    // notes whatever its place in the file.
    SpreadVelocities(song);
}

} // namespace tolvane
