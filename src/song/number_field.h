#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tolvane {

// A number as the program's files hold it (the project file's fields, the settings file): leading
// spaces and tabs skipped, an optional sign, reading stops at the first character that cannot
// continue the number, an empty or non-numeric field is 0, a decimal fraction rounds to the
// nearest integer with halves to even ("2.5" is 2, "3.5" is 4). Empty when the result does not fit
// a 16-bit signed integer.
std::optional<std::int16_t> ReadNumberField(std::string_view field);

// Whether a field holds a number as the program writes and reads them: spaces or tabs around it,
// one sign, digits with at most one decimal point; or nothing at all (read as 0).
bool IsNumberForm(std::string_view field);

} // namespace tolvane
