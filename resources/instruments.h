#pragma once

#include <string_view>

namespace tolvane {

// The instrument string table: the General MIDI percussion names under their key numbers (ids 35
// to 81) and the General MIDI program names under program number + 100 (ids 100 to 227). Any other
// id gives an empty text.
std::string_view InstrumentString(int id);

} // namespace tolvane
