// Two switches: switch 1 moves the highlight on, switch 2 selects; nothing moves by itself.
#include "ScanRun.h"

#include <gtest/gtest.h>

using namespace scantest;

namespace {

// Each press counts 100 ms after its down. From item 0 the four presses of switch 1 lead to 1, 2,
// back to 0, and 1, so switch 2 selects item 1.
TEST(ScanStep, SwitchOneMovesOnAndWrapsSwitchTwoSelects) {
    ScanRun run(twoSwitches());
    run.page(3, 0ms);
    run.press(ScanSwitch::first, 1000ms, 200ms);
    run.press(ScanSwitch::first, 2000ms, 200ms);
    run.press(ScanSwitch::first, 3000ms, 200ms);
    run.press(ScanSwitch::first, 4000ms, 200ms);
    run.press(ScanSwitch::second, 5000ms, 200ms);
    EXPECT_EQ(run.take(), (Lines{"0 highlight 0 (#10)", "1100 highlight 1 (#11)",
                                 "2100 highlight 2 (#12)", "3100 highlight 0 (#10)",
                                 "4100 highlight 1 (#11)", "5100 select 1 (#11)"}));
    // The highlight stays where the selection left it.
    EXPECT_EQ(run.engine.highlighted(), std::optional<std::size_t>(1));
}

TEST(ScanStep, NothingMovesByItselfAndItNeverPauses) {
    ScanRun run(twoSwitches());
    run.page(3, 0ms);
    EXPECT_FALSE(run.engine.nextDeadline().has_value());
    // The tick is given by hand, an hour on, because runUntil calls tick only when a deadline is
    // due and here there is none.
    run.record(run.engine.tick(3600000ms));
    EXPECT_EQ(run.take(), (Lines{"0 highlight 0 (#10)"}));
    EXPECT_EQ(run.engine.pause(), ScanPause::none);
    run.press(ScanSwitch::second, 3600000ms, 200ms);
    EXPECT_EQ(run.take(), (Lines{"3600100 select 0 (#10)"}));
}

// The first two presses last 250 ms, less than the 300 asked for, and do nothing. The highlight is
// therefore still on item 0 when the longer press moves it to item 1, which switch 2 then selects.
TEST(ScanStep, BothSwitchesHaveTheAcceptanceTime) {
    ScanSettings s = twoSwitches();
    s.acceptance = 300ms;
    ScanRun run(s);
    run.page(3, 0ms);
    run.take();
    run.press(ScanSwitch::first, 1000ms, 250ms);
    run.press(ScanSwitch::second, 2000ms, 250ms);
    EXPECT_TRUE(run.take().empty());
    run.press(ScanSwitch::first, 3000ms, 300ms);
    run.press(ScanSwitch::second, 4000ms, 400ms);
    EXPECT_EQ(run.take(), (Lines{"3300 highlight 1 (#11)", "4300 select 1 (#11)"}));
}

// The two presses are timed apart, each from its own down: 1000 + 100 and 1050 + 100. The move
// comes first, so the selection 50 ms later already falls on item 1.
TEST(ScanStep, EachSwitchCountsOnItsOwnWhenBothAreDown) {
    ScanSettings s = twoSwitches();
    s.ignoreRepeats = 0ms;
    ScanRun run(s);
    run.page(3, 0ms);
    run.take();
    run.down(ScanSwitch::first, 1000ms);
    run.down(ScanSwitch::second, 1050ms);
    run.up(ScanSwitch::first, 1300ms);
    run.up(ScanSwitch::second, 1300ms);
    EXPECT_EQ(run.take(), (Lines{"1100 highlight 1 (#11)", "1150 select 1 (#11)"}));
}

} // namespace
