/*
 * Builds the texts of the instrument list from the string table: the number, a space and the name.
 */
#include "midi/instrument_catalogue.h"

#include "resources/instruments.h"
#include "song/cell.h"

namespace tolvane {

// The list and the resource table must agree on their count, checked at compile time.
static_assert(InstrumentCatalogue::Count == InstrumentCount);

int InstrumentCatalogue::StringId(int instrument) {
    // Going by the tests, instrument 0 gives id 100 and 127 gives 227, while the percussion sounds
    // use their key: 128 gives 35 and 174 gives 81.
    return IsPercussion(instrument) ? PercussionKey(instrument) : instrument + 100;
}

std::string InstrumentCatalogue::ItemText(int instrument) {
    if (!IsInstrument(instrument)) {
        return {};
    }
    return std::to_string(instrument) + ' ' + std::string(InstrumentString(StringId(instrument)));
}

std::vector<std::string> InstrumentCatalogue::ItemTexts() {
    std::vector<std::string> items;
    items.reserve(Count);
    for (int instrument = 0; instrument < Count; ++instrument) {
        items.push_back(ItemText(instrument));
    }
    return items;
}

} // namespace tolvane
