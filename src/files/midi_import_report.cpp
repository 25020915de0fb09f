// The import's report in words.
#include "files/midi_import.h"

#include <cmath>
#include <string>
#include <vector>

namespace tolvane {
namespace {

constexpr std::size_t PartLinesShownAtOnce = 6; // more go to a message box's details

std::string Grouped(std::int64_t number) {
    const std::string digits = std::to_string(number);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before each digit that has a multiple of three digits after it, but never
        // right after the sign: -1234567 gives -1,234,567, and -123 stays -123.
        if (i > 0 && (digits.size() - i) % 3 == 0 && digits[i - 1] != '-') {
            text += ',';
        }
        text += digits[i];
    }
    return text;
}

// The singular is used only for exactly 1, so 0 reads "0 notes".
std::string Count(std::int64_t number, const char* one, const char* many) {
    return Grouped(number) + " " + (number == 1 ? one : many);
}

std::string Notes(std::int64_t number) {
    return Count(number, "note", "notes");
}

// "Label: a, b, c<suffix>." of the parts that are not empty; nothing when all are.
std::string Line(const std::string& label, const std::vector<std::string>& parts,
                 const char* suffix = "") {
    std::string line;
    for (const std::string& part : parts) {
        if (!part.empty()) {
            line += (line.empty() ? label + ": " : ", ") + part;
        }
    }
    return line.empty() ? line : line + suffix + ".\n";
}

// An empty result is what Line skips, so a zero or negative count leaves no trace in the report.
std::string IfAny(std::int64_t number, const std::string& text) {
    return number > 0 ? text : std::string();
}

// The time at which the board ends at the report's tempo: 2:36 at 96 BPM, 2:05 at 120.
std::string BoardEnd(const MidiImportReport& r) {
    return ClockTime(BoardSeconds(r.Tempo));
}

std::string ClippedLine(const MidiImportReport& r) {
    // Row k names what r.Clipped[k] counts: index 6 prints as pitch bend values, and indices 1, 3
    // and 4 as note values, controller values and program numbers.
    static constexpr const char* Kinds[ChannelMessageKinds][2] = {
        {"note-off value", "note-off values"},
        {"note value", "note values"},
        {"key pressure value", "key pressure values"},
        {"controller value", "controller values"},
        {"program number", "program numbers"},
        {"channel pressure value", "channel pressure values"},
        {"pitch bend value", "pitch bend values"}};
    std::vector<std::string> parts;
    for (std::size_t k = 0; k < r.Clipped.size(); ++k) {
        parts.push_back(IfAny(r.Clipped[k], Count(r.Clipped[k], Kinds[k][0], Kinds[k][1])));
    }
    // The suffix follows the last part only once, as in "Clipped: 2 note values, 7 controller
    // values above 127."
    return Line("Clipped", parts, " above 127");
}

std::string Totals(const MidiImportReport& r) {
    const std::string boardEnd = BoardEnd(r);
    // This first line is always written and always ends in a newline. The lines after it appear
    // only for counts above zero, and the start bar appears only past bar 1.
    std::string text = "Imported " + Grouped(r.NotesImported) + " of " + Notes(r.NotesRead) +
                       " on " + Count(r.Tracks, "track", "tracks") + " at " +
                       std::to_string(r.Tempo) + " BPM" +
                       (r.FromBar > 1 ? " from bar " + std::to_string(r.FromBar) : "") + ".\n";
    text += Line("Moved to the step grid", {IfAny(r.MovedToGrid, Notes(r.MovedToGrid))});
    text += Line("Cut at " + boardEnd + ", the end of the board",
                 {IfAny(r.CutAtLastStep, Notes(r.CutAtLastStep))});
    text += Line("Held to the end of their track for want of a note-off",
                 {IfAny(r.Unended, Notes(r.Unended))});
    text += Line("Kept as track volume and pan",
                 {IfAny(r.ControllersKept,
                        Count(r.ControllersKept, "controller event", "controller events"))});
    text += Line("Left out", {IfAny(r.BeforeStart, Notes(r.BeforeStart) + " before bar " +
                                                       std::to_string(r.FromBar)),
                              IfAny(r.BeyondLastStep, Notes(r.BeyondLastStep) + " after " +
                                                          boardEnd + ", the end of the board")});
    text += Line("Dropped",
                 {IfAny(r.NoFreeTrack, Notes(r.NoFreeTrack) + " for lack of a free track"),
                  IfAny(r.PercussionUnknown,
                        Notes(r.PercussionUnknown) + " on channel 10 without a percussion sound")});
    text += Line("Skipped",
                 {IfAny(r.StraySystemBytes,
                        Count(r.StraySystemBytes, "stray system byte", "stray system bytes"))});
    text += ClippedLine(r);
    text +=
        Line("Not kept",
             {IfAny(r.TempoChanges, Count(r.TempoChanges, "tempo change", "tempo changes")),
              IfAny(r.Controllers, Count(r.Controllers, "controller event", "controller events")),
              IfAny(r.PitchBends, Count(r.PitchBends, "pitch bend", "pitch bends")),
              IfAny(r.Aftertouch, Count(r.Aftertouch, "aftertouch event", "aftertouch events")),
              IfAny(r.SystemExclusive, Count(r.SystemExclusive, "system exclusive message",
                                             "system exclusive messages"))});
    return text;
}

// "track 7", "tracks 7 and 8", "tracks 5, 7 and 8": the tracks of `mask`, numbered from 1.
std::string TrackList(std::uint8_t mask) {
    std::vector<std::string> numbers;
    for (int t = 0; t < TrackCount; ++t) {
        // Bit t stands for track t + 1, so mask 0b0010'0110 gives "tracks 2, 3 and 6".
        if ((mask >> t & 1u) != 0) {
            numbers.push_back(std::to_string(t + 1));
        }
    }
    std::string text = numbers.size() == 1 ? "track " : "tracks ";
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == numbers.size() ? " and " : ", ") + numbers[i];
    }
    return text;
}

// "Piano (track 3): 100 of 515 notes, 20 of them on track 7; 415 had no free track."
std::string PartLine(const MidiImportReport& r, const MidiPartReport& p) {
    // A part without a track of its own has all its kept notes on other tracks, so those tracks
    // are named without an "of them" count.
    const bool owns = p.Track >= 0;
    std::string line = p.Name + " (" +
                       (owns ? "track " + std::to_string(p.Track + 1) : "no track of its own") +
                       "): " + Grouped(p.Kept) + " of " + Notes(p.Notes);
    if (p.KeptElsewhere > 0) {
        line += owns ? ", " + Grouped(p.KeptElsewhere) + " of them on " + TrackList(p.OtherTracks)
                     : ", on " + TrackList(p.OtherTracks);
    }
    const std::vector<std::string> reasons = {
        IfAny(p.NoFreeTrack, Grouped(p.NoFreeTrack) + " had no free track"),
        IfAny(p.BeforeStart,
              Grouped(p.BeforeStart) + " came before bar " + std::to_string(r.FromBar)),
        IfAny(p.AfterBoard, Grouped(p.AfterBoard) + " came after " + BoardEnd(r)),
        IfAny(p.PercussionUnknown, Grouped(p.PercussionUnknown) + " had no percussion sound")};
    std::string why;
    for (const std::string& reason : reasons) {
        if (!reason.empty()) {
            // The first reason is joined with a semicolon, the others with commas.
            why += (why.empty() ? "; " : ", ") + reason;
        }
    }
    return line + why + ".\n";
}

// One line for each part that lost notes or went partly to other tracks.
std::vector<std::string> PartLines(const MidiImportReport& r) {
    std::vector<std::string> lines;
    for (const MidiPartReport& part : r.Parts) {
        // Parts whose every note stayed on their own track are left out, such as one with 9 of 9
        // kept, or 0 of 0.
        if (part.Kept < part.Notes || part.KeptElsewhere > 0) {
            lines.push_back(PartLine(r, part));
        }
    }
    return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
    }
    return text;
}

std::string WithoutLastNewline(std::string text) {
    if (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text;
}

} // namespace

std::string ClockTime(double seconds) {
    // Rounds to whole seconds with halves going up and treats a negative time as zero. Minutes
    // have no cap, so 3600 seconds read 60:00, and 59.5 reads 1:00.
    const long total = std::lround(std::max(seconds, 0.0));
    const long rest = total % 60;
    return std::to_string(total / 60) + ":" + (rest < 10 ? "0" : "") + std::to_string(rest);
}

double BoardSeconds(int tempo) {
    // With 1,001 steps on the board, 120 BPM gives 1001 × 15 / 120 = 125.125 seconds.
    return StepCount * 15.0 / tempo; // a step is a sixteenth note: 15 / tempo seconds
}

std::string ReportText(const MidiImportReport& report) {
    const std::vector<std::string> parts = PartLines(report);
    // The newline ending the last line is dropped, so the text ends with a period. "By part:"
    // appears only when some part line exists.
    return WithoutLastNewline(Totals(report) + (parts.empty() ? "" : "By part:\n" + Joined(parts)));
}

ReportPages ReportForWindow(const MidiImportReport& report) {
    const std::vector<std::string> parts = PartLines(report);
    // Up to six part lines stay in the message with empty details. A seventh moves them all to the
    // details and leaves a count in their place.
    if (parts.size() <= PartLinesShownAtOnce) {
        return {ReportText(report), {}};
    }
    return {Totals(report) + "By part: " + std::to_string(parts.size()) +
                " parts lost notes or went to other tracks; the details list them.",
            WithoutLastNewline(Joined(parts))};
}

bool ReportsAChange(const MidiImportReport& report) {
    // Totals always ends its first line with a newline, and ReportText strips only the last one.
    // So a newline remains exactly when some second line was written.
    return ReportText(report).find('\n') != std::string::npos;
}

std::string LengthQuestion(const MidiImportReport& r) {
    // SongSteps are sixteenths of 15 / tempo seconds each: 1408 steps at 96 BPM are 220 seconds,
    // which reads 3:40.
    return "This song is " + ClockTime(static_cast<double>(r.SongSteps) * 15.0 / r.Tempo) +
           " long; the board holds " + ClockTime(BoardSeconds(r.Tempo)) + " of it at " +
           std::to_string(r.Tempo) + " BPM.";
}

} // namespace tolvane
