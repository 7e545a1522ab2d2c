// One switch: the highlight moving by itself, the first item's extra time, the wrap, the pause
// after the loops, the restart, and a selection; all on the test's clock.
#include "ScanRun.h"

#include <gtest/gtest.h>

using namespace scantest;

namespace {

// Moves a scan engine through time by hand and compares the decisions it returns, written as text
// lines that begin with their moment in milliseconds. ScanRun passes on pages, presses and time
// and gathers the lines until take() hands them over, so a take() whose result is dropped marks
// where the checked part begins. Moments must be fed in rising order, except where a test breaks
// that on purpose. Some tests call the engine directly to decide exactly when it learns the time.
struct TimingCase {
    const char* what;
    std::chrono::milliseconds interval;
    // Added to the interval of the first item when scanning starts, not when the highlight wraps:
    // 1500 + 50 % gives 2250, but the second round's first item runs from 5250 to 6750.
    int extraPercent;
    int loops;
    std::size_t items;
    Lines expected;
};

TEST(ScanAuto, TheHighlightMovesEveryIntervalWrapsAndPausesAfterItsLoops) {
    const TimingCase cases[] = {
        {"the defaults, three items", 1500ms, 50, 3, 3,
         {"0 highlight 0 (#10)", "2250 highlight 1 (#11)", "3750 highlight 2 (#12)",
          "5250 highlight 0 (#10)", "6750 highlight 1 (#11)", "8250 highlight 2 (#12)",
          "9750 highlight 0 (#10)", "11250 highlight 1 (#11)", "12750 highlight 2 (#12)",
          "14250 highlight none", "14250 paused after loops"}},
        {"the shortest interval, the most extra time, one loop", 500ms, 200, 1, 2,
         {"0 highlight 0 (#10)", "1500 highlight 1 (#11)", "2000 highlight none",
          "2000 paused after loops"}},
        {"no extra time, two loops of one item", 1000ms, 0, 2, 1,
         {"0 highlight 0 (#10)", "1000 highlight 0 (#10)", "2000 highlight none",
          "2000 paused after loops"}},
        {"the longest interval", 5000ms, 10, 1, 3,
         {"0 highlight 0 (#10)", "5500 highlight 1 (#11)", "10500 highlight 2 (#12)",
          "15500 highlight none", "15500 paused after loops"}},
    };
    for (const TimingCase& c : cases) {
        ScanSettings s = oneSwitch();
        s.interval = c.interval;
        s.firstItemExtraPercent = c.extraPercent;
        s.loops = c.loops;
        ScanRun run(s);
        run.page(c.items, 0ms);
        // Far past the last pause expected here (15500), so a decision wrongly made after the
        // pause would show up as an extra line.
        run.runUntil(600000ms);
        EXPECT_EQ(run.take(), c.expected) << c.what;
        // Paused, nothing is due: the wizard arms no timer.
        EXPECT_FALSE(run.engine.nextDeadline().has_value()) << c.what;
        EXPECT_EQ(run.engine.pause(), ScanPause::afterLoops) << c.what;
        EXPECT_FALSE(run.engine.highlighted().has_value()) << c.what;
    }
}

// The loops end at 14250, so the press at 20000 meets a paused engine. It counts after 100 ms of
// acceptance, and the first item gets its extra time again: 20100 + 2250 = 22350.
TEST(ScanAuto, ThePressAfterThePauseRestartsAtTheFirstItemWithoutSelecting) {
    ScanRun run(oneSwitch());
    run.page(3, 0ms);
    run.runUntil(20000ms);
    run.take();
    run.press(20000ms);
    EXPECT_EQ(run.take(), (Lines{"20100 resumed", "20100 highlight 0 (#10)"}));
    EXPECT_EQ(run.engine.pause(), ScanPause::none);
    run.runUntil(23850ms);
    EXPECT_EQ(run.take(), (Lines{"22350 highlight 1 (#11)", "23850 highlight 2 (#12)"}));
}

TEST(ScanAuto, APressSelectsTheHighlightedItemWhichStaysForAnIntervalAndTheLoopsStartAgain) {
    ScanRun run(oneSwitch());
    run.page(3, 0ms);
    run.press(3000ms); // item 1 is highlighted from 2250 to 3750; the press counts at 3100
    EXPECT_EQ(run.take(), (Lines{"0 highlight 0 (#10)", "2250 highlight 1 (#11)", "3100 select 1 (#11)"}));
    run.runUntil(30000ms);
    const Lines after = run.take();
    ASSERT_FALSE(after.empty());
    // The selected item stays for a plain interval, without the first item's extra: 3100 + 1500 =
    // 4600. The move that was due at 3750 is dropped.
    EXPECT_EQ(after.front(), "4600 highlight 2 (#12)");
    // Nine highlights from the selection on: 3100 + 9 × 1500.
    EXPECT_EQ(after.back(), "16600 paused after loops");
}

TEST(ScanAuto, TheSecondSwitchSelectsToo) {
    ScanRun run(oneSwitch());
    run.page(2, 0ms);
    run.press(ScanSwitch::second, 500ms, 200ms);
    EXPECT_EQ(run.take(), (Lines{"0 highlight 0 (#10)", "600 select 0 (#10)"}));
}

// A switch that is down holds back a due move until the press is either accepted or let go too
// early. Otherwise the highlight could slip to the next item before a press aimed at this one
// counts. After a late move the next interval runs from the actual move: 3900 + 1500 = 5400.
TEST(ScanAuto, TheHighlightWaitsUnderASwitchGoingDown) {
    ScanSettings s = oneSwitch();
    s.acceptance = 500ms; // item 1 is highlighted from 2250 to 3750
    const struct {
        const char* what;
        std::chrono::milliseconds down;
        std::chrono::milliseconds length;
        Lines expected;
    } cases[] = {
        {"a press across the move selects the item it began on", 3500ms, 700ms,
         {"4000 select 1 (#11)", "5500 highlight 2 (#12)"}},
        {"a short press that ends before the move changes nothing", 3000ms, 300ms,
         {"3750 highlight 2 (#12)", "5250 highlight 0 (#10)"}},
        {"a short press across the move: the highlight moves when it is let go", 3600ms, 300ms,
         {"3900 highlight 2 (#12)", "5400 highlight 0 (#10)"}},
    };
    for (const auto& c : cases) {
        ScanRun run(s);
        run.page(3, 0ms);
        run.runUntil(3000ms);
        run.take();
        run.press(ScanSwitch::first, c.down, c.length);
        run.runUntil(5600ms);
        EXPECT_EQ(run.take(), c.expected) << c.what;
    }
}

TEST(ScanAuto, ATimerThatFiresLateGivesTheSameDecisionsAtTheSameMoments) {
    ScanRun onTime(oneSwitch());
    onTime.page(4, 0ms);
    onTime.runUntil(9000ms);
    onTime.press(9000ms);
    onTime.runUntil(40000ms);

    // This engine hears of time at only a few moments, so one call has to return several
    // decisions, each dated when it was due and not when the call came.
    ScanEngine late(oneSwitch());
    Lines lines;
    const auto record = [&](const ScanEngine::Decisions& ds) {
        for (const ScanDecision& d : ds)
            lines.push_back(describe(d));
    };
    record(late.setItems(ids(4), ScanItemsChange::newPage, 0ms));
    record(late.tick(8999ms));
    record(late.switchDown(ScanSwitch::first, 9000ms));
    // The first call after the acceptance moment, so the selection comes out of the release but
    // must still be dated 9100.
    record(late.switchUp(ScanSwitch::first, 9200ms));
    record(late.tick(40000ms));
    EXPECT_EQ(lines, onTime.take());
}

TEST(ScanAuto, TheNextDeadlineIsTheNextMove) {
    ScanEngine engine(oneSwitch());
    EXPECT_FALSE(engine.nextDeadline().has_value());
    engine.setItems(ids(3), ScanItemsChange::newPage, 1000ms);
    EXPECT_EQ(engine.nextDeadline(), std::optional(ScanTime(3250ms)));
    // The deadline itself counts as due: nothing happens one millisecond before it, and the move
    // comes exactly on it.
    EXPECT_TRUE(engine.tick(3249ms).empty());
    EXPECT_EQ(engine.tick(3250ms).size(), 1u);
    EXPECT_EQ(engine.nextDeadline(), std::optional(ScanTime(4750ms)));
    // A held switch: its acceptance moment is due first, and the move waits for it.
    engine.switchDown(ScanSwitch::first, 4700ms);
    EXPECT_EQ(engine.nextDeadline(), std::optional(ScanTime(4800ms)));
}

TEST(ScanAuto, AMomentBeforeOneAlreadySeenCountsAsThatOne) {
    ScanRun run(oneSwitch());
    run.page(3, 0ms);
    run.runUntil(3000ms);
    // Makes 3000 the latest moment the engine has seen, the floor for the earlier ones that
    // follow.
    run.record(run.engine.tick(3000ms));
    run.take();
    run.record(run.engine.tick(1000ms));
    run.record(run.engine.switchDown(ScanSwitch::first, 500ms));
    // The press given as 500 counts from 3000, so a release at 3100 is just long enough for the
    // 100 ms of acceptance. Taken literally, it would have been accepted at 600.
    run.record(run.engine.switchUp(ScanSwitch::first, 3100ms));
    EXPECT_EQ(run.take(), (Lines{"3100 select 1 (#11)"}));
}

} // namespace
