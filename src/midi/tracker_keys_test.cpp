/*
 * Checks both lookups against the tracker layout, and that octave moves stop at the ends of the
 * MIDI key range.
 */
#include "midi/tracker_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace tolvane {
namespace {

TEST(TrackerKeysTest, BothRowsPlayTwoOctavesFromZ) {
    const std::string lower = "ZSXDCVGBHNJM";
    const std::string upper = "Q2W3ER5T6Y7UI";
    for (std::size_t i = 0; i < lower.size(); ++i) {
        EXPECT_EQ(TrackerOffsetOfCharacter(lower[i]), static_cast<int>(i)) << lower[i];
    }
    for (std::size_t i = 0; i < upper.size(); ++i) {
        EXPECT_EQ(TrackerOffsetOfCharacter(upper[i]), static_cast<int>(12 + i)) << upper[i];
    }
    // Unlisted letters and digits, a lowercase letter, space and punctuation all have no offset.
    for (const char other : std::string("AFKLOP14890z ,./")) {
        EXPECT_EQ(TrackerOffsetOfCharacter(other), std::nullopt) << other;
    }
}

TEST(TrackerKeysTest, PhysicalPlacesAreThoseOfAPcKeyboard) {
    struct Case {
        int keyCode;
        std::optional<int> offset;
    };
    // X11 key codes: evdev's plus 8.
    const Case cases[] = {{52, 0},  {39, 1},  {58, 11}, {24, 12}, {11, 13},
                          {31, 24}, {38, {}}, {10, {}}, {0, {}},  {59, {}}};
    for (const Case& c : cases) {
        EXPECT_EQ(TrackerOffsetOfX11KeyCode(c.keyCode), c.offset) << c.keyCode;
    }
}

TEST(TrackerKeysTest, PageUpAndDownMoveByOctavesWithinTheKeys) {
    TrackerOctaves octaves;
    EXPECT_EQ(octaves.KeyOf(0), 60);
    EXPECT_EQ(octaves.KeyOf(24), 84);
    octaves.Up();
    EXPECT_EQ(octaves.KeyOf(0), 72);
    // One Up already gave 72; four of these ten calls reach 120 and the other six are refused.
    for (int i = 0; i < 10; ++i) {
        octaves.Up();
    }
    EXPECT_EQ(octaves.Base(), 120);
    EXPECT_EQ(octaves.KeyOf(7), 127);
    EXPECT_EQ(octaves.KeyOf(8), std::nullopt);
    // Twenty steps down are more than the ten needed from 120, so the base stops at 0.
    for (int i = 0; i < 20; ++i) {
        octaves.Down();
    }
    EXPECT_EQ(octaves.Base(), 0);
    EXPECT_EQ(octaves.KeyOf(0), 0);
    // A negative offset is refused by its own check, not by the key range.
    EXPECT_EQ(octaves.KeyOf(-1), std::nullopt);
}

} // namespace
} // namespace tolvane
