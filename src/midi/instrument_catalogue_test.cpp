/*
 * Checks the texts of the instrument list, their count and distinct names, and the string ids
 * behind them.
 */
#include "midi/instrument_catalogue.h"

#include <gtest/gtest.h>

#include <set>

namespace tolvane {
namespace {

TEST(InstrumentCatalogueTest, ItemTexts) {
    const struct {
        int instrument;
        const char* text;
    } cases[] = {
        {0, "0 Acoustic Grand Piano"},
        {21, "21 Accordian"},
        {23, "23 Tango Accordian"},
        {40, "40 Violin"},
        {87, "87 Lead 8 (bass+lead)"},
        {127, "127 Gunshot"},
        {128, "128 Acoustic Bass Drum"},
        {131, "131 Acoustic Snare"},
        {135, "135 Closed High-Hat"},
        {174, "174 Open Triangle"},
        {-1, ""},
        {175, ""},
        {1000, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InstrumentCatalogue::ItemText(c.instrument), c.text) << c.instrument;
    }
}

TEST(InstrumentCatalogueTest, EveryItemIsItsNumberAndADistinctName) {
    const std::vector<std::string> items = InstrumentCatalogue::ItemTexts();
    // All 175 items are present, in list order.
    ASSERT_EQ(items.size(), 175u);
    EXPECT_EQ(InstrumentCatalogue::Count, 175);
    std::set<std::string> names;
    for (int i = 0; i < InstrumentCatalogue::Count; ++i) {
        const std::string prefix = std::to_string(i) + ' ';
        // rfind from position 0 matches only at the start, so this checks the number prefix.
        ASSERT_EQ(items[i].rfind(prefix, 0), 0u) << items[i];
        const std::string name = items[i].substr(prefix.size());
        EXPECT_FALSE(name.empty()) << i;
        // A name starting with a space would mean a doubled separator.
        EXPECT_NE(name.front(), ' ') << i;
        names.insert(name);
    }
    // A set of 175 means no two names are alike.
    EXPECT_EQ(names.size(), 175u);
}

TEST(InstrumentCatalogueTest, StringIds) {
    EXPECT_EQ(InstrumentCatalogue::StringId(0), 100);
    EXPECT_EQ(InstrumentCatalogue::StringId(127), 227);
    // The first percussion sound is key 35 and the last is 81, so the 47 sounds 128..174 map to
    // keys 35..81.
    EXPECT_EQ(InstrumentCatalogue::StringId(128), 35);
    EXPECT_EQ(InstrumentCatalogue::StringId(174), 81);
}

} // namespace
} // namespace tolvane
