#pragma once

#include <string>
#include <vector>

namespace tolvane {

// The items of the instrument list: the instrument number, a space and the instrument's name from
// the string table, "0 Acoustic Grand Piano" to "174 Open Triangle". The instrument number used
// everywhere is the index of its item.
class InstrumentCatalogue {
public:
    static constexpr int Count = 175;

    // Empty outside 0..Count-1.
    static std::string ItemText(int instrument);
    // All items in list order.
    static std::vector<std::string> ItemTexts();
    // The string table id of an instrument's name: program + 100, or the percussion key.
    static int StringId(int instrument);
};

} // namespace tolvane
