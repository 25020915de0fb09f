/*
 * Turns the words after --import-midi into an input path, an output path and a start bar, then
 * imports the MIDI file and saves it as a project. Parsing ends in one of three ways: usable
 * arguments, a refusal with a one-line reason, or a request to show the usage.
 */
#include "files/import_command.h"

#include "files/project_file.h"

#include <charconv>
#include <vector>

namespace tolvane {
namespace {

constexpr std::string_view FromBarOption = "--from-bar";

ParsedImportArguments Usage() {
    ParsedImportArguments parsed;
    parsed.ShowUsage = true;
    return parsed;
}

ParsedImportArguments Refused(std::string reason) {
    ParsedImportArguments parsed;
    parsed.Error = std::move(reason);
    return parsed;
}

// A bar number: digits only, 1 to MaxFromBar.
std::optional<int> BarNumber(const std::string& word) {
    int bar = 0;
    const char* end = word.data() + word.size();
    const auto [stop, error] = std::from_chars(word.data(), end, bar);
    // from_chars accepts a leading minus, so it is rejected here. stop == end refuses trailing
    // text such as "5x", and an empty word or "+3" already fails inside from_chars.
    const bool digitsOnly = !word.empty() && word.front() != '-' && stop == end;
    if (!digitsOnly || error != std::errc() || bar < 1 || bar > MaxFromBar) {
        return std::nullopt;
    }
    return bar;
}

} // namespace

ParsedImportArguments ParseImportArguments(std::span<const std::string> words) {
    std::vector<std::string> files;
    std::optional<int> fromBar;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word != FromBarOption) {
            // Any other word starting with "--", even "--from", is an unknown option and gets the
            // usage.
            if (word.starts_with("--")) {
                return Usage();
            }
            files.push_back(word);
            continue;
        }
        if (fromBar) {
            return Refused(std::string(FromBarOption) + " is given twice");
        }
        // A missing value reads as the empty string, so the refusal quotes "". Advancing i keeps
        // the value from being taken as a file.
        const std::string value = i + 1 < words.size() ? words[++i] : std::string();
        fromBar = BarNumber(value);
        if (!fromBar) {
            return Refused(std::string(FromBarOption) + " wants a bar number from 1 to " +
                           std::to_string(MaxFromBar) + ", not \"" + value + "\"");
        }
    }
    // Exactly two file words, in the order given, become the input and the output; any other count
    // shows the usage.
    if (files.size() != 2) {
        return Usage();
    }
    ParsedImportArguments parsed;
    // Without the option, the import starts at bar 1.
    parsed.Arguments = ImportArguments{files[0], files[1], {fromBar.value_or(1)}};
    return parsed;
}

int RunImportCommand(const ImportArguments& arguments, std::ostream& report, std::ostream& err) {
    const MidiImportResult imported = ImportMidiFile(arguments.In, arguments.Options);
    if (!imported.song) {
        err << "tolvane-corlune: cannot import " << arguments.In << ": " << imported.error << '\n';
        return 1;
    }
    // Saving runs only after a successful import, so a failed import leaves Out untouched.
    const WriteResult written = SaveProject(arguments.Out, *imported.song);
    if (!written) {
        err << "tolvane-corlune: cannot write " << arguments.Out << ": " << written.Error << '\n';
        return 2;
    }
    report << ReportText(imported.report) << '\n';
    return 0;
}

} // namespace tolvane
