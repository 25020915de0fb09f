// The block loop that the live synthesizer and the offline render share: where its pieces end and
// when it asks what is due. (Their sound is tested with each of them.)

#include "midi/synth_engine.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tolvane {
namespace {

// The calls of one run of the loop, as text: "b0" for a block's start, "3+61" for a piece of 61
// frames from frame 3 of the call, "|" between calls.
std::string Trace(const std::vector<int>& calls, std::int64_t allowed) {
    SynthEngine engine; // no synthesizer: the loop alone
    std::string trace;
    for (const int frames : calls) {
        if (!trace.empty()) {
            trace += " |";
        }
        engine.RenderInBlocks(
            frames,
            [&](std::int64_t block) {
                trace += " b" + std::to_string(block);
                return allowed;
            },
            [&](int offset, int count) {
                trace += " " + std::to_string(offset) + "+" + std::to_string(count);
            });
    }
    return trace;
}

TEST(SynthEngineTest, PiecesKeepToTheBlocksTheirStartAllows) {
    ASSERT_EQ(SynthEngine().BlockFrames(), 64);
    struct Case {
        const char* name;
        std::vector<int> calls;
        std::int64_t allowed;
        std::string trace;
    };
    const std::vector<Case> cases = {
        {"block by block, periods of any length (a driver)",
         {100, 28, 64, 10, 54},
         1,
         " b0 0+64 b1 64+36 | 0+28 | b2 0+64 | b3 0+10 | 0+54"},
        {"nothing allowed counts as one block", {128}, 0, " b0 0+64 b1 64+64"},
        {"three blocks at a time", {256, 64}, 3, " b0 0+192 b3 192+64 | b4 0+64"},
        // Each call looks at its first block boundary, however far the last one allowed.
        {"a whole call at one go (offline)",
         {4096, 128, 64},
         SynthEngine::AllBlocks,
         " b0 0+4096 | b64 0+128 | b66 0+64"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Trace(c.calls, c.allowed), c.trace) << c.name;
    }
}

} // namespace
} // namespace tolvane
