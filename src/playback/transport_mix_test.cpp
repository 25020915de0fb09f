// The mix and the velocities in play: what goes out at the start, and the changes handed to the
// play thread while it plays.
#include "playback/transport.h"

#include "playback/transport_test_fixture.h"
#include "test_support/note_fixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tolvane {
namespace {

using testing_notes::PutNote;
using transport_testing::TransportPlayTest;

using ::testing::ElementsAre;
using Ms = std::chrono::milliseconds;

TEST_F(TransportPlayTest, VolumeAndPanGoOutAtPlayAndNotesStrikeWithTheirVelocities) {
    PutNote(song, 0, 67, 0, 0, 0);
    PutNote(song, 1, 67, 1, 1, 129); // percussion: its track's volume scales the velocity
    song.VelGrid[0][0] = 40;
    song.VelGrid[1][1] = 100;
    song.Mix[0].Volume = 90;
    song.Mix[0].Pan = 20;
    song.Mix[1].Volume = 50;
    song.Mix[5].Pan = 127; // a track without notes too
    EXPECT_THAT(Play(), ElementsAre("0: B0 07 5A", "0: B0 0A 14", "0: B1 07 32", "0: B5 0A 7F",
                                    "125: B0 00 00", "125: B0 20 00", "125: C0 00", "125: 90 3C 28",
                                    "125: step 0", "250: 80 3C 00", "250: 99 24 32", "250: step 1",
                                    "250: stopped at the end", "375: 89 24 00", "375: finished"));
    EXPECT_EQ(transport.PlayedMix(), song.Mix);
}

TEST_F(TransportPlayTest, AVolumeOrPanChangeDuringPlayGoesOutAtOnce) {
    PutNote(song, 0, 67, 0, 3, 0);
    SongMix quieter = song.Mix;
    quieter[0].Volume = 30;
    SongMix panned = quieter;
    panned[0].Pan = 0;
    clock.At(Ms(300), [&] { transport.SetMix(quieter); }); // while waiting for step 2, at 375
    clock.At(Ms(430), [&] { transport.SetMix(panned); });
    EXPECT_THAT(Play(), ElementsAre("125: B0 00 00", "125: B0 20 00", "125: C0 00", "125: 90 3C 7F",
                                    "125: step 0", "250: step 1", "300: B0 07 1E", "375: step 2",
                                    "430: B0 0A 00", "500: step 3", "500: stopped at the end",
                                    "625: 80 3C 00", "625: finished"));
    EXPECT_EQ(transport.PlayedMix(), panned);
}

TEST_F(TransportPlayTest, MuteAndSoloActFromTheNextStep) {
    PutNote(song, 0, 67, 0, 5, 0);
    PutNote(song, 2, 60, 0, 0, 0);
    PutNote(song, 2, 60, 2, 5, 0);
    SongMix mix{};
    clock.At(Ms(200), [&] { // during step 0: track 0 muted from step 1
        mix[0].Mute = true;
        transport.SetMix(mix);
    });
    clock.At(Ms(450), [&] { // during step 2: track 0 soloed, but it is muted as well
        mix[0].Solo = true;
        transport.SetMix(mix);
    });
    clock.At(Ms(580), [&] { // during step 3: track 0 back alone, from the middle of its note
        mix[0].Mute = false;
        transport.SetMix(mix);
    });
    EXPECT_THAT(Play(), ElementsAre("125: B0 00 00", "125: B0 20 00", "125: C0 00", "125: 90 3C 7F",
                                    "125: B2 00 00", "125: B2 20 00", "125: C2 00", "125: 92 43 7F",
                                    "125: step 0", "250: 80 3C 00", "250: 82 43 00", "250: step 1",
                                    "375: 92 43 7F", "375: step 2", "500: 82 43 00", "500: step 3",
                                    "625: step 4", "750: step 5", "750: stopped at the end",
                                    "875: 80 3C 00", "875: finished"));
}

TEST_F(TransportPlayTest, WhereMutedAndUnsoloedTracksEndDoesNotLengthenPlay) {
    PutNote(song, 0, 67, 0, 0, 0);
    PutNote(song, 1, 67, 0, 20, 0);
    PutNote(song, 2, 67, 0, 30, 0);
    song.Mix[1].Mute = true;
    song.Mix[0].Solo = true;
    EXPECT_THAT(Play(), ElementsAre("125: B0 00 00", "125: B0 20 00", "125: C0 00", "125: 90 3C 7F",
                                    "125: step 0", "125: stopped at the end", "250: 80 3C 00",
                                    "250: finished"));
}

TEST_F(TransportPlayTest, AMixHandedOverAfterPlayIsNoPartOfTheNext) {
    PutNote(song, 0, 67, 0, 0, 0);
    Play();
    SongMix late{};
    late[0].Volume = 1;
    transport.SetMix(late); // too late: play has finished
    EXPECT_EQ(transport.PlayedMix(), song.Mix);
    EXPECT_THAT(Play(), ::testing::Not(::testing::Contains(::testing::HasSubstr("B0 07"))));
}

} // namespace
} // namespace tolvane
