#include "files/midi_import.h"

#include "files/midi_import_bars.h"
#include "files/midi_import_layout.h"
#include "files/midi_import_notes.h"
#include "files/midi_import_programs.h"
#include "files/midi_import_survey.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace tolvane {
namespace {

constexpr std::uint32_t DefaultMicrosPerQuarter = 60'000'000 / DefaultTempo;

int BpmOf(std::uint32_t micros) {
    if (micros == 0) {
        return MaxTempo;
    }
    const std::uint64_t bpm = (std::uint64_t{60'000'000} + micros / 2) / micros;
    return static_cast<int>(std::clamp<std::uint64_t>(bpm, MinTempo, MaxTempo));
}

// Tempo: the one in force at the first note imported or left out after the board (the last Set
// Tempo before it; one at the same tick counts as before; 120 BPM if there is none), rounded to
// whole beats per minute and clamped to 20..300. Later Set Tempo events do not move notes; those
// that change the tempo in effect are reported.
void TakeTempo(const std::vector<TimedValue>& tempos, std::uint64_t firstNote,
               MidiImportReport& report) {
    std::uint32_t inEffect = DefaultMicrosPerQuarter;
    std::size_t next = 0;
    for (; next < tempos.size() && tempos[next].Tick <= firstNote; ++next) {
        inEffect = tempos[next].Value;
    }
    report.Tempo = BpmOf(inEffect);
    for (; next < tempos.size(); ++next) {
        if (tempos[next].Value != inEffect) {
            ++report.TempoChanges;
            inEffect = tempos[next].Value;
        }
    }
}

MidiImportResult Refused(std::string error) {
    MidiImportResult refused;
    refused.error = std::move(error);
    return refused;
}

} // namespace

// The import reads the file in three passes, none keeping more than it needs: the survey (parts,
// tempos, time signatures), the program changes that notes on the board may take, and the notes.
MidiImportResult ImportMidi(const MidiFile& file, const MidiImportOptions& options) {
    MidiImportResult result;
    MidiImportReport& report = result.report;
    report.FromBar = std::clamp(options.FromBar, 1, MaxFromBar);
    report.StraySystemBytes = file.Mended.StraySystemBytes;
    report.Clipped = file.Mended.Clipped;
    MidiSurvey survey = SurveyMidi(file, report);
    report.Parts = std::move(survey.Parts);
    const BarMap bars(survey.TimeSignatures, file.Division);
    const BoardFrame frame{file.Division, bars.StartOf(report.FromBar)};
    const ProgramTimeline programs(file, frame);
    Contenders contenders(static_cast<int>(report.Parts.size()));
    NoteGatherer notes(survey, frame, programs, contenders, report);
    notes.Gather(file);
    TakeTempo(survey.Tempos, notes.FirstTick().value_or(frame.StartTick), report);
    Song song;
    song.Tempo = static_cast<std::int16_t>(report.Tempo);
    contenders.LayOut(song, report);
    TakeMix(survey, song, report);
    if (report.NotesRead > 0) {
        report.SongSteps = BoardFrame{file.Division, 0}.StepAt(notes.EndTick());
        report.LastBar = bars.BarAt(notes.LastStartTick());
    }
    result.song = song;
    return result;
}

MidiImportResult ImportMidiFile(const std::string& path, const MidiImportOptions& options) {
    MidiReadResult read = ReadMidiFile(path);
    return read.file ? ImportMidi(*read.file, options) : Refused(std::move(read.error));
}

MidiImportResult ImportMidiFile(const std::string& path, const StartBarQuestion& ask) {
    MidiReadResult read = ReadMidiFile(path);
    if (!read.file) {
        return Refused(std::move(read.error));
    }
    MidiImportResult fromBarOne = ImportMidi(*read.file);
    if (fromBarOne.report.BeyondLastStep == 0 || !ask) {
        return fromBarOne;
    }
    const std::optional<int> bar = ask(fromBarOne.report);
    if (!bar) {
        MidiImportResult cancelled;
        cancelled.cancelled = true;
        return cancelled;
    }
    return *bar == 1 ? fromBarOne : ImportMidi(*read.file, {*bar});
}

} // namespace tolvane
