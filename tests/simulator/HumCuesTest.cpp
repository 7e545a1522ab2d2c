/*
 * Drives HumCues through simulated time, with each moment counted from one fixed epoch, so no test
 * waits for a real clock. Cues go in by push or hold, advance moves the queue on to a given
 * moment, and the hum count and last length then show what was measured. The helper play does this
 * for whole cue lists, gathering the length of each finished hum and the range of readings. The
 * last two tests call HumCues directly to check how a held hum and late cues fit into the queue.
 */
#include "HumCues.h"

#include <gtest/gtest.h>
#include <vector>

using namespace std::chrono_literals;
using Clock = HumCues::Clock;

namespace {

const Clock::time_point epoch{};

// Plays `cues` from the epoch, sampling every 20 ms as a stream at 50 readings a second does, and
// returns the lengths of the hums measured, in the order they ended.
struct Played {
    std::vector<uint16_t> hums;
    // The two limits start the wrong way round so that the first reading replaces them. With no
    // reading at all they stay reversed, and a check that lowest is below highest fails.
    float lowest = 1.0f;
    float highest = 0.0f;
};

Played play(const std::vector<Cue>& cues, float threshold, Clock::duration length) {
    HumCues humCues(epoch);
    // The whole list is queued at the epoch before time moves, so the cues play one behind
    // another.
    for (const Cue& cue : cues)
        humCues.push(cue, epoch, threshold);
    Played played;
    uint64_t seen = 0;
    // Both ends are sampled: 60 s gives 3001 steps.
    for (auto t = epoch; t <= epoch + length; t += 20ms) {
        humCues.advance(t, threshold);
        if (const auto kind = humCues.kindAt(t)) {
            const float c = humCues.clarity(*kind, t);
            played.lowest = std::min(played.lowest, c);
            played.highest = std::max(played.highest, c);
        }
        // A step adds at most one length, so the hums in a list have to end in different steps.
        if (humCues.humCount() != seen) {
            seen = humCues.humCount();
            played.hums.push_back(humCues.lastHumCounts());
        }
    }
    return played;
}

} // namespace

TEST(HumCues, HumsAreMeasuredInCountsAgainstTheThreshold) {
    using K = Cue::Kind;
    // The lengths come to 40 ms a count: 0.4 s gives 10, 2 s gives 50, and 0.3 s, being 7.5
    // counts, gives 7.
    const struct {
        const char* name;
        std::vector<Cue> cues;
        float threshold;
        std::vector<uint16_t> hums;
    } cases[] = {
        {"one short hum", {{K::quiet, 0.5}, {K::hum, 0.4}, {K::quiet, 0.5}}, 0.5f, {10}},
        {"short and long", {{K::hum, 0.3}, {K::quiet, 1}, {K::hum, 2}, {K::quiet, 1}}, 0.5f, {7, 50}},
        {"a hum at the end of the cues ends with them", {{K::quiet, 0.2}, {K::hum, 1.2}}, 0.5f, {30}},
        {"two hums back to back are one", {{K::hum, 0.4}, {K::hum, 0.4}, {K::quiet, 0.1}}, 0.5f, {20}},
        {"a threshold above the hum level hears none", {{K::hum, 1}, {K::quiet, 1}}, 0.8f, {}},
        {"quiet alone is no hum", {{K::quiet, 5}}, 0.5f, {}},
        {"noise spikes are too short for a hum", {{K::noise, 120}}, 0.5f, {}},
        {"a hum shorter than a count is none", {{K::hum, 0.01}, {K::quiet, 1}}, 0.5f, {}},
        {"a cue of no length is not queued", {{K::hum, 0}, {K::hum, -1}, {K::quiet, 0.2}}, 0.5f, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 130 s outlasts the longest list, the 120 s of noise, so a hum that closes a list has
        // ended too.
        EXPECT_EQ(play(c.cues, c.threshold, 130s).hums, c.hums);
    }
}

TEST(HumCues, EachKindGivesReadingsAroundItsLevel) {
    using K = Cue::Kind;
    const struct {
        K kind;
        float low;
        float high;
    } cases[] = {
        {K::hum, HumCues::HumLevel - HumCues::LevelNoise, HumCues::HumLevel + HumCues::LevelNoise},
        {K::quiet, HumCues::QuietLevel - HumCues::LevelNoise, HumCues::QuietLevel + HumCues::LevelNoise},
        {K::noise, HumCues::NoiseLow, HumCues::SpikeLevel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        // The cue lasts as long as the sampling, so the range covers its full length and no other
        // kind.
        const Played played = play({{c.kind, 60}}, 0.5f, 60s);
        EXPECT_GE(played.lowest, c.low);
        EXPECT_LE(played.highest, c.high);
        EXPECT_LT(played.lowest, played.highest); // the readings vary
    }
    // Noise reaches above a hum's threshold now and then, in spikes.
    EXPECT_EQ(play({{K::noise, 60}}, 0.5f, 60s).highest, HumCues::SpikeLevel);
}

TEST(HumCues, AHeldHumLastsUntilLetGoAndTheQueueGoesOnBeneath) {
    HumCues cues(epoch);
    const float threshold = 0.5f;
    EXPECT_FALSE(cues.kindAt(epoch).has_value());
    cues.push({Cue::Kind::quiet, 3}, epoch, threshold);
    cues.hold(true, epoch + 1s, threshold);
    EXPECT_EQ(cues.kindAt(epoch + 1s + 500ms), Cue::Kind::hum);
    cues.hold(false, epoch + 2s, threshold);
    EXPECT_EQ(cues.humCount(), 1u);
    EXPECT_EQ(cues.lastHumCounts(), 25); // 1 s
    EXPECT_EQ(cues.kindAt(epoch + 2500ms), Cue::Kind::quiet);
    // The hold did not push the quiet back: it still ends at 3 s, so 3.5 s lies beyond the queue.
    cues.advance(epoch + 3500ms, threshold);
    EXPECT_FALSE(cues.kindAt(epoch + 3500ms).has_value()); // the queue has ended

    // Held with nothing queued, then cleared: that ends the hum too.
    cues.hold(true, epoch + 10s, threshold);
    // Clearing lets go of the hum at 800 ms, which is 20 counts of 40 ms.
    cues.clear(epoch + 10s + 800ms, threshold);
    EXPECT_EQ(cues.humCount(), 2u);
    EXPECT_EQ(cues.lastHumCounts(), 20);
    EXPECT_FALSE(cues.isHeld());
}

TEST(HumCues, CuesQueuedWhileOthersPlayFollowThem) {
    HumCues cues(epoch);
    cues.push({Cue::Kind::quiet, 1}, epoch, 0.5f);
    cues.push({Cue::Kind::hum, 1}, epoch + 500ms, 0.5f); // after the quiet, not from now
    EXPECT_EQ(cues.kindAt(epoch + 800ms), Cue::Kind::quiet);
    EXPECT_EQ(cues.kindAt(epoch + 1500ms), Cue::Kind::hum);
    // This one step passes over the end of the hum, which ran from 1 s to 2 s. Its length is still
    // 25 counts, measured to its own end and not to the moment of the call.
    cues.advance(epoch + 5s, 0.5f);
    EXPECT_EQ(cues.lastHumCounts(), 25);
    cues.push({Cue::Kind::hum, 1}, epoch + 5s, 0.5f); // nothing plays: from now
    EXPECT_EQ(cues.kindAt(epoch + 5500ms), Cue::Kind::hum);
}
