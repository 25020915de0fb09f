#include "playback/play_arguments.h"

#include <charconv>
#include <limits>
#include <utility>

namespace tolvane {

namespace {

// A whole number written with digits only, from `min` to `max`.
std::optional<int> WholeNumber(const std::string& text, int min, int max) {
    int number = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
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

} // namespace

ParsedPlayArguments ParsePlayArguments(std::span<const std::string> words) {
    if (words.empty()) {
        return Usage();
    }
    PlayArguments arguments;
    arguments.SongPath = words[0];
    bool deviceGiven = false;
    std::optional<LoopRange> loop;
    std::optional<int> times;
    for (std::size_t i = 1; i < words.size();) {
        const std::string& option = words[i];
        const std::size_t values = option == "--loop" ? 2 : 1;
        if (option != "--device" && option != "--loop" && option != "--times") {
            return Usage();
        }
        if (i + values >= words.size()) {
            return Refused(option == "--loop"
                               ? "--loop wants two step numbers, FROM and TO, from 0 to " +
                                     std::to_string(LastGridStep)
                               : option + " wants a number after it");
        }
        const std::string& first = words[i + 1];
        if (option == "--device") {
            const std::optional<int> number =
                WholeNumber(first, 0, std::numeric_limits<int>::max());
            if (!number) {
                return Refused("--device wants a device number, 0 or more, not " + Quoted(first));
            }
            if (std::exchange(deviceGiven, true)) {
                return Refused("--device is given twice");
            }
            arguments.Device = *number;
        } else if (option == "--times") {
            const std::optional<int> number =
                WholeNumber(first, 1, std::numeric_limits<int>::max());
            if (!number) {
                return Refused("--times wants a whole number from 1, not " + Quoted(first));
            }
            if (times) {
                return Refused("--times is given twice");
            }
            times = number;
        } else {
            const std::string& second = words[i + 2];
            const std::optional<int> from = WholeNumber(first, 0, LastGridStep);
            const std::optional<int> to = WholeNumber(second, 0, LastGridStep);
            for (const auto& [number, text] : {std::pair{from, first}, std::pair{to, second}}) {
                if (!number) {
                    return Refused("--loop wants step numbers from 0 to " +
                                   std::to_string(LastGridStep) + ", not " + Quoted(text));
                }
            }
            if (*from > *to) {
                return Refused("--loop " + first + " " + second +
                               ": the first step comes after the last");
            }
            if (loop) {
                return Refused("--loop is given twice");
            }
            loop = LoopRange{*from, *to, 0};
        }
        i += values + 1;
    }
    if (loop && !times) {
        return Refused("--loop FROM TO wants --times N: how often to play the steps");
    }
    if (times && !loop) {
        return Refused("--times N goes with --loop FROM TO");
    }
    if (loop) {
        loop->Passes = *times;
        arguments.Loop = loop;
    }
    ParsedPlayArguments parsed;
    parsed.Arguments = arguments;
    return parsed;
}

} // namespace tolvane
