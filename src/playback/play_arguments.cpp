/*
 * Parses the words of the headless play command: the first word is the song path, and each later
 * option goes to ReadNumber, through the NumberOptions table, or to ReadLoop, both filling one
 * GivenOptions. Completed then checks that --loop and --times come together and builds
 * PlayArguments. Each failure returns at once as either a one-line Error or ShowUsage, with no
 * Arguments set.
 */
#include "playback/play_arguments.h"

#include <charconv>
#include <limits>
#include <string_view>
#include <utility>

namespace tolvane {

namespace {

// A whole number written with digits only, from `min` to `max`.
std::optional<int> WholeNumber(const std::string& text, int min, int max) {
    int number = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    // A leading '-' is refused here, so "-0" cannot pass a minimum of 0. A stop short of the end
    // refuses trailing characters such as "12x", and a value beyond int comes back as an error.
    if (text.empty() || text.front() == '-' || error != std::errc() || stop != end ||
        number < min || number > max) {
        return std::nullopt;
    }
    return number;
}

ParsedPlayArguments Refused(std::string reason) {
    ParsedPlayArguments parsed;
    parsed.Error = std::move(reason);
    return parsed;
}

ParsedPlayArguments Usage() {
    ParsedPlayArguments parsed;
    parsed.ShowUsage = true;
    return parsed;
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// The options read so far; each may be given once.
struct GivenOptions {
    std::optional<int> Device;
    std::optional<int> Times;
    std::optional<int> Swing;
    bool Metronome = false;
    std::optional<LoopRange> Loop; // its passes come from --times
};

// An option followed by one whole number from `Min` to `Max`.
struct NumberOption {
    std::string_view Word;
    int Min;
    int Max;
    std::string_view Wants; // what the number is, for the message that refuses another word
    // The GivenOptions member this option fills, so one ReadNumber serves every entry of the
    // table.
    std::optional<int> GivenOptions::*Value;
};

constexpr int Unlimited = std::numeric_limits<int>::max();

constexpr NumberOption NumberOptions[] = {
    {"--device", 0, Unlimited, "a device number, 0 or more", &GivenOptions::Device},
    {"--times", 1, Unlimited, "a whole number from 1", &GivenOptions::Times},
    {"--swing", MinSwing, MaxSwing, "a swing from 50 to 75 (%)", &GivenOptions::Swing},
};

const NumberOption* FindNumberOption(const std::string& word) {
    for (const NumberOption& option : NumberOptions) {
        if (option.Word == word) {
            return &option;
        }
    }
    return nullptr;
}

// Reads `text`, the word after `option`, into `given`. Why it is refused, or nothing.
std::optional<std::string> ReadNumber(const NumberOption& option, const std::string& text,
                                      GivenOptions& given) {
    const std::string word(option.Word);
    const std::optional<int> number = WholeNumber(text, option.Min, option.Max);
    if (!number) {
        return word + " wants " + std::string(option.Wants) + ", not " + Quoted(text);
    }
    // The range is checked before repetition, so "--times 2 --times 0" reports the bad number
    // rather than the repeat.
    std::optional<int>& value = given.*option.Value;
    if (value) {
        return word + " is given twice";
    }
    value = number;
    return std::nullopt;
}

// Reads the steps after `--loop` into `given`. Why they are refused, or nothing.
std::optional<std::string> ReadLoop(const std::string& first, const std::string& second,
                                    GivenOptions& given) {
    const std::optional<int> from = WholeNumber(first, 0, LastGridStep);
    const std::optional<int> to = WholeNumber(second, 0, LastGridStep);
    // `from` is checked first, so when both words are bad only the first is quoted.
    for (const auto& [number, text] : {std::pair{from, first}, std::pair{to, second}}) {
        if (!number) {
            return "--loop wants step numbers from 0 to " + std::to_string(LastGridStep) +
                   ", not " + Quoted(text);
        }
    }
    if (*from > *to) {
        return "--loop " + first + " " + second + ": the first step comes after the last";
    }
    if (given.Loop) {
        return "--loop is given twice";
    }
    // Passes stays 0 here; Completed fills it from --times once every option is read, so --times
    // may come before or after --loop.
    given.Loop = LoopRange{*from, *to, 0};
    return std::nullopt;
}

// The command's arguments once every option is read: --loop and --times go together.
ParsedPlayArguments Completed(const std::string& songPath, const GivenOptions& given) {
    if (given.Loop && !given.Times) {
        return Refused("--loop FROM TO wants --times N: how often to play the steps");
    }
    if (given.Times && !given.Loop) {
        return Refused("--times N goes with --loop FROM TO");
    }
    ParsedPlayArguments parsed;
    PlayArguments& arguments = parsed.Arguments.emplace();
    arguments.SongPath = songPath;
    arguments.Device = given.Device.value_or(0);
    arguments.Metronome = given.Metronome;
    arguments.Swing = given.Swing;
    if (given.Loop) {
        arguments.Loop = given.Loop;
        // Times is present here, because the check above refused a loop without it.
        arguments.Loop->Passes = *given.Times;
    }
    return parsed;
}

} // namespace

ParsedPlayArguments ParsePlayArguments(std::span<const std::string> words) {
    if (words.empty()) {
        return Usage();
    }
    GivenOptions given;
    // The scan starts at 1 because words[0] is always taken as the song path, even if it looks
    // like an option.
    for (std::size_t i = 1; i < words.size();) {
        const std::string& option = words[i];
        if (option == "--metronome") {
            // exchange returns the old flag, so only a second --metronome finds it already true.
            if (std::exchange(given.Metronome, true)) {
                return Refused("--metronome is given twice");
            }
            ++i;
            continue;
        }
        const NumberOption* number = FindNumberOption(option);
        // A word that is neither a known option nor --loop, such as a stray number, shows the
        // usage instead of an error message.
        if (number == nullptr && option != "--loop") {
            return Usage();
        }
        const std::size_t values = number != nullptr ? 1 : 2;
        // Example: {song, --loop, 3} has size 3; at i = 1 with 2 values, 1 + 2 >= 3, so the
        // missing TO is refused before words[i + 2] is read.
        if (i + values >= words.size()) {
            return Refused(number != nullptr
                               ? option + " wants a number after it"
                               : "--loop wants two step numbers, FROM and TO, from 0 to " +
                                     std::to_string(LastGridStep));
        }
        const std::optional<std::string> refusal =
            number != nullptr ? ReadNumber(*number, words[i + 1], given)
                              : ReadLoop(words[i + 1], words[i + 2], given);
        if (refusal) {
            return Refused(*refusal);
        }
        // Moves past the option and its one or two values.
        i += values + 1;
    }
    return Completed(words[0], given);
}

} // namespace tolvane
