#include "files/project_file.h"

#include "files/project_extensions.h"
#include "files/regular_file.h"
#include "files/text_fields.h"
#include "song/number_field.h"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane {
namespace {

constexpr int GridLineCount = 2 * TrackCount;
constexpr int TempoLine = GridLineCount; // index of line 17
constexpr int TrackInstLine = TempoLine + 1;
constexpr int FirstExtensionLine = TrackInstLine + 1;

// The largest project this program writes is about 51 KiB; anything far beyond that is another
// kind of file, and reading it whole would only cost memory.
constexpr std::size_t MaxProjectBytes = 1u << 20;

// Lines end in LF or CR LF; a last line without its line end still counts. At most `limit`
// lines are split off; `text` keeps what follows them.
std::vector<std::string_view> SplitLines(std::string_view& text, std::size_t limit) {
    std::vector<std::string_view> lines;
    while (!text.empty() && lines.size() < limit) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        if (end == std::string_view::npos) {
            text = {};
            break;
        }
        text.remove_prefix(end + 1);
    }
    return lines;
}

// A project is text: a byte below the space other than tab, CR and LF, or DEL, makes it another
// kind of file.
std::optional<std::string> NotText(std::string_view text) {
    const auto control = std::find_if(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && byte != '\t' && byte != '\r' && byte != '\n') || byte == 0x7F;
    });
    if (control == text.end()) {
        return std::nullopt;
    }
    return "the file is not a project: byte " + std::to_string(control - text.begin()) +
           " is not text";
}

bool IsBlank(std::string_view line) {
    return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

std::string LineName(std::size_t index) {
    return "line " + std::to_string(index + 1);
}

// The first field of the project's 18 lines that holds something else than a number.
std::optional<std::string> NotANumber(const std::vector<std::string_view>& lines) {
    const std::size_t count = std::min<std::size_t>(lines.size(), FirstExtensionLine);
    for (std::size_t index = 0; index < count; ++index) {
        const std::vector<std::string_view> fields = SplitFields(lines[index]);
        for (std::size_t k = 0; k < fields.size(); ++k) {
            if (!IsNumberForm(fields[k])) {
                return "the file is not a project: " + LineName(index) + ", value " +
                       std::to_string(k + 1) + " " + Quoted(fields[k]) + " is not a number";
            }
        }
    }
    return std::nullopt;
}

// Reads the values of one line; refuses when there are more than `maxFields` of them or one does
// not fit 16 bits.
std::optional<std::vector<std::int16_t>> ReadLine(std::string_view line, std::size_t index,
                                                  std::size_t maxFields, std::string& error) {
    const std::size_t count =
        line.empty() ? 0 : static_cast<std::size_t>(std::count(line.begin(), line.end(), ',')) + 1;
    if (count > maxFields) {
        error = LineName(index) + " holds " + std::to_string(count) +
                " values; a track holds at most " + std::to_string(maxFields) + " steps";
        return std::nullopt;
    }
    const std::vector<std::string_view> fields = SplitFields(line);
    std::vector<std::int16_t> values;
    values.reserve(fields.size());
    for (std::size_t k = 0; k < fields.size(); ++k) {
        const std::optional<std::int16_t> value = ReadProjectValue(fields[k]);
        if (!value) {
            error = LineName(index) + ", value " + std::to_string(k + 1) + " " + Quoted(fields[k]) +
                    " does not fit a 16-bit number";
            return std::nullopt;
        }
        values.push_back(*value);
    }
    return values;
}

// Cells outside the encoding (below -1, 128..999, above 1127) would give rows and keys that do not
// exist: they become empty cells with instrument 0. Instrument numbers outside the list become 0.
// A continuation at step 0 or after an empty cell is kept as it is: it is within the encoding,
// draws as a held note and plays silently, and the note-off at its end is still sent.
void MakeTrackSafe(Song& song, int track, LoadRepairs& repairs) {
    for (int s = 0; s < StepCount; ++s) {
        Cell& cell = song.NoteGrid[track][s];
        Cell& instrument = song.InstGrid[track][s];
        if (cell != EmptyCell && !HoldsNote(cell)) {
            cell = EmptyCell;
            instrument = 0;
            ++repairs.noteCells;
        }
        if (!IsInstrument(instrument)) {
            instrument = 0;
            ++repairs.instrumentCells;
        }
    }
}

// Reads the note and the instrument lines of every track into `song` and makes each track safe.
// The reason for refusing the file, if any.
std::optional<std::string> ReadGrid(const std::vector<std::string_view>& lines, Song& song,
                                    LoadRepairs& repairs) {
    std::string error;
    for (int t = 0; t < TrackCount; ++t) {
        for (int half = 0; half < 2; ++half) {
            const std::size_t index = static_cast<std::size_t>(2 * t + half);
            const auto values = ReadLine(lines[index], index, StepCount, error);
            if (!values) {
                return error;
            }
            auto& cells = half == 0 ? song.NoteGrid[t] : song.InstGrid[t];
            std::copy(values->begin(), values->end(), cells.begin());
        }
        MakeTrackSafe(song, t, repairs);
    }
    return std::nullopt;
}

// Blank lines after the grid lines count as no text: the tempo or the instruments they stand for
// keep their fallbacks.
bool LineWithText(const std::vector<std::string_view>& lines, int index) {
    return static_cast<std::size_t>(index) < lines.size() && !IsBlank(lines[index]);
}

// The song's tempo is that of line 17, or `currentTempo` when the file gives none; either is held
// within the range of the tempo bar. The reason for refusing the file, if any.
std::optional<std::string> ReadTempo(const std::vector<std::string_view>& lines, int currentTempo,
                                     LoadResult& result) {
    Song& song = *result.song;
    song.Tempo = static_cast<std::int16_t>(std::clamp(currentTempo, MinTempo, MaxTempo));
    if (!LineWithText(lines, TempoLine)) {
        return std::nullopt;
    }
    const std::optional<std::int16_t> tempo = ReadProjectValue(lines[TempoLine]);
    if (!tempo) {
        return LineName(TempoLine) + ", the tempo " + Quoted(lines[TempoLine]) +
               " does not fit a 16-bit number";
    }
    song.Tempo = static_cast<std::int16_t>(std::clamp<int>(*tempo, MinTempo, MaxTempo));
    result.hadTempo = true;
    if (song.Tempo != *tempo) {
        result.repairs.tempoRead = *tempo;
        result.repairs.tempoSet = song.Tempo;
    }
    return std::nullopt;
}

// Each track takes the instrument of line 18 when the line gives one, otherwise that of its step-0
// cell, as a file without line 18 does. Values after the eighth are ignored. The reason for
// refusing the file, if any.
std::optional<std::string> ReadTrackInstruments(const std::vector<std::string_view>& lines,
                                                Song& song, LoadRepairs& repairs) {
    std::vector<std::string_view> instruments;
    if (LineWithText(lines, TrackInstLine)) {
        instruments = SplitFields(lines[TrackInstLine], TrackCount);
    }
    for (int t = 0; t < TrackCount; ++t) {
        std::int16_t instrument = song.InstGrid[t][0];
        if (static_cast<std::size_t>(t) < instruments.size()) {
            const std::optional<std::int16_t> value = ReadProjectValue(instruments[t]);
            if (!value) {
                return LineName(TrackInstLine) + ", value " + std::to_string(t + 1) + " " +
                       Quoted(instruments[t]) + " does not fit a 16-bit number";
            }
            instrument = *value;
            if (!IsInstrument(instrument)) {
                instrument = 0;
                ++repairs.trackInstruments;
            }
        }
        song.TrackInst[t] = instrument;
    }
    return std::nullopt;
}

LoadResult Refused(std::string reason) {
    LoadResult result;
    result.error = std::move(reason);
    return result;
}

// "1 note cell", "3 note cells".
std::string Counted(int count, std::string_view noun) {
    std::string text = std::to_string(count);
    text += ' ';
    text += noun;
    if (count != 1) {
        text += 's';
    }
    return text;
}

} // namespace

std::optional<std::int16_t> ReadProjectValue(std::string_view field) {
    return ReadNumberField(field);
}

std::string FormatProject(const Song& song) {
    std::string text;
    text.reserve(4096);
    const auto appendLine = [&text](const auto& cells, int last) {
        for (int s = 0; s <= last; ++s) {
            if (s > 0) {
                text += ',';
            }
            text += std::to_string(cells[s]);
        }
        text += "\r\n";
    };
    for (int t = 0; t < TrackCount; ++t) {
        int last = LastGridStep;
        while (last > 0 && song.NoteGrid[t][last] < 0) {
            --last;
        }
        appendLine(song.NoteGrid[t], last);
        appendLine(song.InstGrid[t], last);
    }
    text += ' ';
    text += std::to_string(song.Tempo);
    text += " \r\n";
    appendLine(song.TrackInst, TrackCount - 1);
    text += FormatExtensionLines(song);
    return text;
}

WriteResult SaveProject(const std::string& path, const Song& song) {
    return WriteFileAtomically(path, FormatProject(song));
}

LoadResult ParseProject(std::string_view text, int currentTempo) {
    // A UTF-8 byte order mark, which some editors put first, is no part of the first value.
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    if (const std::optional<std::string> notText = NotText(text)) {
        return Refused(*notText);
    }
    const std::vector<std::string_view> lines =
        SplitLines(text, FirstExtensionLine + MaxExtensionLines);
    if (const std::optional<std::string> notANumber = NotANumber(lines)) {
        return Refused(*notANumber);
    }
    if (lines.size() < GridLineCount) {
        return Refused("the file has " + Counted(static_cast<int>(lines.size()), "line") +
                       "; a project has at least " + std::to_string(GridLineCount));
    }

    LoadResult result;
    Song& song = result.song.emplace();
    std::optional<std::string> refusal = ReadGrid(lines, song, result.repairs);
    if (!refusal) {
        refusal = ReadTempo(lines, currentTempo, result);
    }
    if (!refusal) {
        refusal = ReadTrackInstruments(lines, song, result.repairs);
    }
    if (refusal) {
        return Refused(*refusal);
    }
    const std::vector<std::string_view> extensions(
        lines.begin() + std::min<std::ptrdiff_t>(FirstExtensionLine, std::ssize(lines)),
        lines.end());
    ReadExtensionLines(extensions, FirstExtensionLine + 1, song, result.repairs.extensionLines);
    if (text.find_first_not_of(" \t\r\n") != std::string_view::npos) {
        result.repairs.extensionLines.push_back(
            "the lines after " + LineName(FirstExtensionLine + MaxExtensionLines - 1) +
            " were left out");
    }
    return result;
}

LoadResult LoadProject(const std::string& path, int currentTempo) {
    const ReadFile file = ReadRegularFile(path, MaxProjectBytes);
    if (file.tooLarge) {
        return Refused("the file is larger than any project (more than " +
                       std::to_string(MaxProjectBytes >> 20) + " MB)");
    }
    if (!file.error.empty()) {
        return Refused(file.error);
    }
    return ParseProject(file.bytes, currentTempo);
}

std::string DescribeRepairs(std::string_view name, const LoadRepairs& repairs) {
    if (!repairs.Any()) {
        return {};
    }
    std::vector<std::string> cleared;
    if (repairs.noteCells > 0) {
        cleared.push_back(Counted(repairs.noteCells, "note cell"));
    }
    if (const int instruments = repairs.instrumentCells + repairs.trackInstruments;
        instruments > 0) {
        cleared.push_back(Counted(instruments, "instrument"));
    }
    std::vector<std::string> parts;
    if (!cleared.empty()) {
        std::string part = cleared.front();
        if (cleared.size() > 1) {
            part += " and ";
            part += cleared.back();
        }
        const bool one =
            cleared.size() == 1 &&
            repairs.noteCells + repairs.instrumentCells + repairs.trackInstruments == 1;
        part += one ? " was out of range and has been cleared"
                    : " were out of range and have been cleared";
        parts.push_back(std::move(part));
    }
    if (repairs.tempoRead) {
        std::string part = "the tempo ";
        part += std::to_string(*repairs.tempoRead);
        part += " was set to ";
        part += std::to_string(repairs.tempoSet);
        parts.push_back(std::move(part));
    }
    parts.insert(parts.end(), repairs.extensionLines.begin(), repairs.extensionLines.end());
    std::string text = "Some values in \"";
    text += name;
    text += "\" were replaced: ";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            text += "; ";
        }
        text += parts[i];
    }
    text += '.';
    return text;
}

} // namespace tolvane
