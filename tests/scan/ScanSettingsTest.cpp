// The scanning settings: their defaults, and every value brought into its range and onto its steps.
#include "ScanEngine.h"
#include "ScanSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace std::chrono_literals;
using std::chrono::milliseconds;

namespace {

// One row of the table below. The range is held by pointer so that a single loop can check rows
// for different ranges, and `what` names the row in a failure message.
struct DurationCase {
    const char* what;
    const ScanDurationRange* range;
    milliseconds given;
    milliseconds expected;
};

// The rows pin down both ends and the step of each range. The interval goes from 500 to 5000 ms in
// steps of 100, so 549 becomes 500 and 550 becomes 600. Acceptance goes from 0 to 1000 in steps of
// 50, so 24 becomes 0 and 25 becomes 50. Ignored repeats go from 0 to 2000 in steps of 100. A
// value halfway between two steps goes up.
TEST(ScanSettings, DurationsAreClampedThenRoundedToTheNearestStep) {
    const DurationCase cases[] = {
        {"interval below", &ScanRanges::interval, -300ms, 500ms},
        {"interval zero", &ScanRanges::interval, 0ms, 500ms},
        {"interval just below", &ScanRanges::interval, 499ms, 500ms},
        {"interval lowest", &ScanRanges::interval, 500ms, 500ms},
        {"interval rounds down", &ScanRanges::interval, 549ms, 500ms},
        {"interval half goes up", &ScanRanges::interval, 550ms, 600ms},
        {"interval between steps", &ScanRanges::interval, 1234ms, 1200ms},
        {"interval half of 1.25", &ScanRanges::interval, 1250ms, 1300ms},
        {"interval highest", &ScanRanges::interval, 5000ms, 5000ms},
        {"interval above", &ScanRanges::interval, 5049ms, 5000ms},
        {"interval far above", &ScanRanges::interval, 3600000ms, 5000ms},
        {"acceptance below", &ScanRanges::acceptance, -10ms, 0ms},
        {"acceptance none", &ScanRanges::acceptance, 0ms, 0ms},
        {"acceptance rounds down", &ScanRanges::acceptance, 24ms, 0ms},
        {"acceptance half goes up", &ScanRanges::acceptance, 25ms, 50ms},
        {"acceptance between", &ScanRanges::acceptance, 130ms, 150ms},
        {"acceptance highest", &ScanRanges::acceptance, 1000ms, 1000ms},
        {"acceptance above", &ScanRanges::acceptance, 1500ms, 1000ms},
        {"repeats none", &ScanRanges::ignoreRepeats, 0ms, 0ms},
        {"repeats half goes up", &ScanRanges::ignoreRepeats, 150ms, 200ms},
        {"repeats rounds down", &ScanRanges::ignoreRepeats, 1949ms, 1900ms},
        {"repeats highest", &ScanRanges::ignoreRepeats, 2000ms, 2000ms},
        {"repeats above", &ScanRanges::ignoreRepeats, 2050ms, 2000ms},
    };
    for (const DurationCase& c : cases)
        EXPECT_EQ(c.range->bounded(c.given), c.expected) << c.what;
}

// A finite number is turned into milliseconds and then bounded like any other: 1.55 s is 1550 ms
// and goes up to 1600, while 1.549 s goes down to 1500. NaN and both infinities have no sensible
// nearest value and give the range's default. The finite 1e300 is still clamped to the top,
// although it is far more than a millisecond count can hold.
TEST(ScanSettings, SecondsBecomeBoundedMillisecondsAndWhatIsNoNumberTheDefault) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double seconds;
        milliseconds expected;
    } cases[] = {
        {1.5, 1500ms}, {0.1, 500ms},   {7.0, 5000ms},  {1.55, 1600ms}, {1.549, 1500ms},
        {0.7, 700ms},  {2.3, 2300ms},  {-2.0, 500ms},  {1e300, 5000ms}, {-1e300, 500ms},
        {nan, 1500ms}, {inf, 1500ms},  {-inf, 1500ms},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScanRanges::interval.fromSeconds(c.seconds), c.expected) << c.seconds;
    // 120 ms lies between the steps 100 and 150 and is nearer to 100.
    EXPECT_EQ(ScanRanges::acceptance.fromSeconds(0.12), 100ms);
    // The fallback belongs to the range: 500 ms here, against 1500 ms for the interval above.
    EXPECT_EQ(ScanRanges::ignoreRepeats.fromSeconds(nan), 500ms);
}

// The extra time of the first item goes from 0 to 200 percent in steps of 10, halves going up, so
// 5 becomes 10 and 55 becomes 60. Loops go from 1 to 5 in steps of one, so 0 becomes 1: there is
// no setting for no loops at all.
TEST(ScanSettings, CountsAreClampedThenRoundedToTheNearestStep) {
    const struct {
        const ScanCountRange* range;
        int given;
        int expected;
    } cases[] = {
        {&ScanRanges::firstItemExtraPercent, -5, 0},   {&ScanRanges::firstItemExtraPercent, 0, 0},
        {&ScanRanges::firstItemExtraPercent, 4, 0},    {&ScanRanges::firstItemExtraPercent, 5, 10},
        {&ScanRanges::firstItemExtraPercent, 55, 60},  {&ScanRanges::firstItemExtraPercent, 200, 200},
        {&ScanRanges::firstItemExtraPercent, 250, 200}, {&ScanRanges::loops, -3, 1},
        {&ScanRanges::loops, 0, 1},                    {&ScanRanges::loops, 1, 1},
        {&ScanRanges::loops, 4, 4},                    {&ScanRanges::loops, 5, 5},
        {&ScanRanges::loops, 9, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.range->bounded(c.given), c.expected) << c.given;
}

TEST(ScanSettings, TheDefaultsAreTheRangesOwnAndScanningIsOff) {
    const ScanSettings s;
    EXPECT_EQ(s.method, ScanMethod::off);
    EXPECT_EQ(s.interval, 1500ms);
    EXPECT_EQ(s.firstItemExtraPercent, 50);
    EXPECT_EQ(s.loops, 3);
    EXPECT_EQ(s.acceptance, 100ms);
    EXPECT_EQ(s.ignoreRepeats, 500ms);
    // Bounding leaves the defaults as they are, which shows that each lies within its range and on
    // one of its steps.
    EXPECT_EQ(s.bounded(), s);
}

TEST(ScanSettings, BoundedBringsEveryFieldIntoRangeAndAnUnknownMethodToOff) {
    ScanSettings s;
    // The cast makes a value that stands for no known method. Unlike the numbers below, it has no
    // nearest valid value, so it falls back to off.
    s.method = static_cast<ScanMethod>(7);
    s.interval = 20ms;
    s.firstItemExtraPercent = 999;
    s.loops = 0;
    s.acceptance = 5000ms;
    s.ignoreRepeats = -1ms;
    const ScanSettings b = s.bounded();
    EXPECT_EQ(b.method, ScanMethod::off);
    EXPECT_EQ(b.interval, 500ms);
    EXPECT_EQ(b.firstItemExtraPercent, 200);
    EXPECT_EQ(b.loops, 1);
    EXPECT_EQ(b.acceptance, 1000ms);
    EXPECT_EQ(b.ignoreRepeats, 0ms);

    // bounded() returned a new value and left `s` alone, so the other fields are still out of
    // range here. A known method passes through whatever they hold.
    s.method = ScanMethod::twoSwitches;
    EXPECT_EQ(s.bounded().method, ScanMethod::twoSwitches);
}

// The extra time is a percentage of the interval added to it: 1500 ms and 50 percent give 1500 +
// 750 = 2250. The sum is not brought onto the interval's steps or into its range: 770 stays 770,
// and 15000 is three times the longest interval.
TEST(ScanSettings, TheFirstItemIsHighlightedForTheIntervalAndItsExtraTime) {
    const struct {
        milliseconds interval;
        int percent;
        milliseconds expected;
    } cases[] = {
        {1500ms, 50, 2250ms}, {500ms, 0, 500ms}, {5000ms, 200, 15000ms}, {700ms, 10, 770ms},
        {1100ms, 30, 1430ms},
    };
    for (const auto& c : cases) {
        ScanSettings s;
        s.interval = c.interval;
        s.firstItemExtraPercent = c.percent;
        EXPECT_EQ(s.firstItemTime(), c.expected) << c.interval.count() << " " << c.percent;
    }
}

// Settings reach the engine by its constructor, by applySettings and by trySettings. The same
// out-of-range values go in each way, and settings() gives back bounded ones: 100 ms becomes 500
// and 12 loops become 5.
TEST(ScanSettings, TheEngineTakesItsSettingsInRange) {
    ScanSettings s;
    s.method = ScanMethod::oneSwitch;
    s.interval = 100ms;
    s.loops = 12;
    ScanEngine engine(s);
    EXPECT_EQ(engine.settings().interval, 500ms);
    EXPECT_EQ(engine.settings().loops, 5);
    engine.applySettings(s, 0ms);
    EXPECT_EQ(engine.settings().interval, 500ms);
    engine.trySettings(s, 0ms);
    EXPECT_EQ(engine.settings().loops, 5);
}

} // namespace
