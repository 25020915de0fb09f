#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

// The pieces of a line of the program's text files, split at every `separator`: an empty line has
// no field; otherwise every separator starts another one. At most `limit` fields are taken.
std::vector<std::string_view> SplitFields(std::string_view line,
                                          std::size_t limit = std::string_view::npos,
                                          char separator = ',');

// A field as a message shows it: in double quotes, its first 16 characters, anything but
// printable ASCII as '?', and "..." when it is longer.
std::string Quoted(std::string_view field);

} // namespace tolvane
