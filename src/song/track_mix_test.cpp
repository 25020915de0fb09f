/*
 * Checks a new Song's mix and velocity defaults, and that ClearGrid resets velocities but keeps
 * the mix. Runs SilencedTracks over named mute, solo and hidden sets, and checks the rounding and
 * clamping of PercussionVelocity.
 */
#include "song/song.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(TrackMixTest, ANewSongHasTheDefaultMixAndVelocities) {
    const Song song;
    for (const TrackMix& track : song.Mix) {
        // In field order: volume 100, pan 64, not muted, not soloed.
        EXPECT_EQ(track, (TrackMix{100, 64, false, false}));
    }
    for (const auto& track : song.VelGrid) {
        for (const std::uint8_t velocity : track) {
            // ASSERT stops at the first wrong velocity instead of reporting every cell of the
            // grid.
            ASSERT_EQ(velocity, 127);
        }
    }
}

TEST(TrackMixTest, ClearGridResetsVelocitiesAndKeepsTheMix) {
    Song song;
    song.VelGrid[2][40] = 30;
    song.Mix[2].Volume = 20;
    song.ClearGrid();
    EXPECT_EQ(song.VelGrid[2][40], 127);
    // Volume 20 survives ClearGrid, so clearing the grid leaves the mix alone.
    EXPECT_EQ(song.Mix[2].Volume, 20);
}

struct SilenceCase {
    const char* name;
    std::vector<int> muted;
    std::vector<int> soloed;
    TrackSet hidden;
    TrackSet expected;
};

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const SilenceCase& c, std::ostream* os) {
    *os << c.name;
}

class SilencedTracksTest : public testing::TestWithParam<SilenceCase> {};

TEST_P(SilencedTracksTest, LeavesOutHiddenMutedAndUnsoloedTracks) {
    const SilenceCase& c = GetParam();
    // `{}` gives every TrackMix its defaults, so only the tracks listed in the case are muted or
    // soloed.
    SongMix mix{};
    for (const int t : c.muted) {
        mix[t].Mute = true;
    }
    for (const int t : c.soloed) {
        mix[t].Solo = true;
    }
    EXPECT_EQ(SilencedTracks(mix, c.hidden), c.expected);
}

// A set bit means silenced. In OneSolo, soloing track 3 leaves only bit 3 clear. In MutedSolo,
// track 2 is soloed but also muted, so only track 4 plays.
INSTANTIATE_TEST_SUITE_P(
    Cases, SilencedTracksTest,
    testing::Values(SilenceCase{"Nothing", {}, {}, {}, {}},
                    SilenceCase{"HiddenStaysSilent", {}, {}, TrackSet{0b100}, TrackSet{0b100}},
                    SilenceCase{"Muted", {1, 6}, {}, {}, TrackSet{0b01000010}},
                    SilenceCase{"OneSolo", {}, {3}, {}, TrackSet{0b11110111}},
                    SilenceCase{"TwoSolos", {}, {0, 7}, {}, TrackSet{0b01111110}},
                    // Mute wins over Solo on the same track; a hidden soloed track stays hidden.
                    SilenceCase{"MutedSolo", {2}, {2, 4}, {}, TrackSet{0b11101111}},
                    SilenceCase{"HiddenSolo", {}, {5}, TrackSet{0b00100000}, TrackSet{0xFF}}),
    [](const testing::TestParamInfo<SilenceCase>& p) { return p.param.name; });

TEST(TrackMixTest, PercussionVelocityScalesByVolumeOverTheDefault) {
    struct Case {
        int velocity;
        int volume;
        int expected;
    };
    // Rounding cases: 80 at 127 is (10160 + 50) / 100 = 102, and 50 at 3 is 200 / 100 = 2. 99 at 1
    // and 90 at 0 fall to at most 1.
    for (const Case& c :
         {Case{127, 100, 127}, Case{100, 100, 100}, Case{127, 50, 64}, Case{80, 127, 102},
          Case{127, 127, 127}, Case{1, 0, 1}, Case{90, 0, 1}, Case{99, 1, 1}, Case{50, 3, 2}}) {
        EXPECT_EQ(PercussionVelocity(c.velocity, c.volume), c.expected)
            << c.velocity << " at volume " << c.volume;
    }
}

} // namespace
} // namespace tolvane
