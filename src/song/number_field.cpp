/*
 * Reads and checks the numeric fields of the program's files. ReadNumberField turns text into a
 * 16-bit value, stopping quietly at the first character it cannot use, while IsNumberForm tells
 * whether the whole field has the strict form that the reader expects.
 */
#include "song/number_field.h"

#include <algorithm>

namespace tolvane {

std::optional<std::int16_t> ReadNumberField(std::string_view field) {
    // Anything larger no longer fits, so the magnitude stops growing there.
    constexpr long Saturated = 1'000'000;
    std::size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) {
        ++i;
    }
    bool negative = false;
    if (i < field.size() && (field[i] == '-' || field[i] == '+')) {
        negative = field[i] == '-';
        ++i;
    }
    long magnitude = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
        // Capping at a million keeps the long from overflowing on long runs of digits and still
        // lies outside the 16-bit range, so such a field comes back empty.
        magnitude = std::min(Saturated, magnitude * 10 + (field[i] - '0'));
    }
    if (i < field.size() && field[i] == '.') {
        ++i;
        // Only the first fraction digit and whether any later one is non-zero decide the rounding.
        int first = -1;
        bool restNonZero = false;
        for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
            if (first < 0) {
                first = field[i] - '0';
            } else if (field[i] != '0') {
                restNonZero = true;
            }
        }
        // The rounding acts on the magnitude before the sign: "2.51" has first 5 and a later
        // non-zero digit, so it becomes 3, and "-2.6" becomes -3.
        const bool up = first > 5 || (first == 5 && (restNonZero || magnitude % 2 == 1));
        if (up) {
            magnitude = std::min(Saturated, magnitude + 1);
        }
    }
    const long value = negative ? -magnitude : magnitude;
    if (value < INT16_MIN || value > INT16_MAX) {
        return std::nullopt;
    }
    return static_cast<std::int16_t>(value);
}

bool IsNumberForm(std::string_view field) {
    const std::size_t first = field.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        // A field of blanks only counts as the empty number.
        return true;
    }
    // Trailing blanks are trimmed as well, so only the number's own characters are checked below.
    field = field.substr(first, field.find_last_not_of(" \t") - first + 1);
    if (field.front() == '+' || field.front() == '-') {
        field.remove_prefix(1);
    }
    bool digit = false;
    bool point = false;
    for (const char c : field) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    // A sign or a point on its own, such as "-" or ".", has no digit and fails.
    return digit;
}

} // namespace tolvane
