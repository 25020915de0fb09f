/*
 * Splits a text line into string_view fields and renders a field for messages. The fields point
 * into the caller's line, which must outlive them.
 */
#include "files/text_fields.h"

#include <algorithm>

namespace tolvane {

std::vector<std::string_view> SplitFields(std::string_view line, std::size_t limit,
                                          char separator) {
    std::vector<std::string_view> fields;
    if (line.empty()) {
        return fields;
    }
    // With limit 2, "a,b,c" gives "a" and "b", and "c" is dropped. "a," gives "a" and an empty
    // last field, and "a,,b" gives "a", "" and "b".
    while (fields.size() < limit) {
        const std::size_t at = line.find(separator);
        fields.push_back(line.substr(0, at));
        if (at == std::string_view::npos) {
            return fields;
        }
        line.remove_prefix(at + 1);
    }
    return fields;
}

std::string Quoted(std::string_view field) {
    constexpr std::size_t Shown = 16;
    std::string text(field.substr(0, Shown));
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c < ' ' || c > '~'; }, '?');
    return "\"" + text + (field.size() > Shown ? "...\"" : "\"");
}

} // namespace tolvane
