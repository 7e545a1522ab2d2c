// When a press counts: the acceptance time, the presses ignored after a selection, a switch held
// down. Step scan's switch 2 shows a counted press as a selection, with nothing moving meanwhile.
#include "ScanRun.h"

#include <gtest/gtest.h>

using namespace scantest;

namespace {

// Each case plays one press of switch 2, starting at 1000 ms, on a run of its own, so no earlier
// press or selection can affect it. A press as long as the acceptance time counts, and one 1 ms
// shorter does not. The line carries the moment the time was reached, not the moment of release:
// with 100 ms asked for, a press of 3000 ms still gives 1100.
TEST(ScanPress, APressCountsOnceItHasLastedTheAcceptanceTime) {
    const struct {
        std::chrono::milliseconds acceptance;
        std::chrono::milliseconds length;
        Lines expected;
    } cases[] = {
        {100ms, 50ms, {}},
        {100ms, 99ms, {}},
        {100ms, 100ms, {"1100 select 0 (#10)"}},
        {100ms, 3000ms, {"1100 select 0 (#10)"}},
        {0ms, 1ms, {"1000 select 0 (#10)"}},
        {1000ms, 999ms, {}},
        {1000ms, 1000ms, {"2000 select 0 (#10)"}},
        {1000ms, 5000ms, {"2000 select 0 (#10)"}},
    };
    for (const auto& c : cases) {
        ScanSettings s = twoSwitches();
        s.acceptance = c.acceptance;
        ScanRun run(s);
        run.page(2, 0ms);
        // Showing the page writes a highlight line of its own; taking it here leaves just what the
        // press does to compare.
        run.take();
        // ScanRun::up runs the timer up to and including the release before it reports it. With
        // 100 ms asked for and a press of 100 ms, the tick at 1100 therefore decides before the
        // switch is seen to go up.
        run.press(ScanSwitch::second, 1000ms, c.length);
        EXPECT_EQ(run.take(), c.expected) << c.acceptance.count() << " " << c.length.count();
    }
}

TEST(ScanPress, ItIsDecidedWhileTheSwitchIsStillDown) {
    ScanRun run(twoSwitches());
    run.page(2, 0ms);
    run.take();
    run.down(ScanSwitch::second, 1000ms);
    // The down at 1000 plus the default acceptance time of 100 ms. In step scan nothing else is
    // due, so the pending press alone sets the deadline.
    EXPECT_EQ(run.engine.nextDeadline(), std::optional(ScanTime(1100ms)));
    run.runUntil(1100ms);
    EXPECT_EQ(run.take(), (Lines{"1100 select 0 (#10)"}));
    EXPECT_FALSE(run.engine.nextDeadline().has_value());
    // The release comes long after the decision and must not add a second one.
    run.up(ScanSwitch::second, 4000ms);
    EXPECT_TRUE(run.take().empty());
}

TEST(ScanPress, PressesBegunWithinTheIgnoreRepeatsTimeAfterASelectionAreIgnored) {
    // The selection counts at 1100; the next press goes down `after` later.
    const struct {
        std::chrono::milliseconds ignoreRepeats;
        std::chrono::milliseconds after;
        bool counts;
    } cases[] = {
        {500ms, 100ms, false}, {500ms, 499ms, false}, {500ms, 500ms, true},
        {500ms, 800ms, true},  {0ms, 0ms, true},      {2000ms, 1999ms, false},
        {2000ms, 2000ms, true},
    };
    for (const auto& c : cases) {
        ScanSettings s = twoSwitches();
        s.ignoreRepeats = c.ignoreRepeats;
        ScanRun run(s);
        run.page(3, 0ms);
        run.press(ScanSwitch::second, 1000ms, 100ms);
        run.take();
        // What matters is when the press goes down, not when it would count. With 500 ms ignored,
        // a press 499 ms after the selection begins at 1599 and would count at 1699, past the end
        // at 1600, yet it is ignored.
        const ScanTime down = 1100ms + c.after;
        // At 300 ms this is well over the acceptance time, so a missing selection can come only
        // from the ignored time.
        run.press(ScanSwitch::second, down, 300ms);
        // A counted press shows 100 ms after its down: 500 ms after the selection means down at
        // 1600 and a line at 1700. The item is still 0, because switch 2 does not move the
        // highlight.
        const Lines expected =
            c.counts ? Lines{std::to_string((down + 100ms).count()) + " select 0 (#10)"} : Lines{};
        EXPECT_EQ(run.take(), expected) << c.ignoreRepeats.count() << " " << c.after.count();
    }
}

// The selection at 1100 closes both switches until 1600, so the press of switch 1 at 1300 is
// dropped. The move at 1800 opens no such time: the press at 1900 is only 100 ms later and still
// moves the highlight.
TEST(ScanPress, AfterASelectionMovingOnIsIgnoredTooButNotAfterAMove) {
    ScanRun run(twoSwitches());
    run.page(3, 0ms);
    run.take();
    run.press(ScanSwitch::second, 1000ms, 100ms); // selects at 1100
    run.press(ScanSwitch::first, 1300ms, 150ms);  // within 0.5 s: ignored
    run.press(ScanSwitch::first, 1700ms, 150ms);  // moves at 1800
    run.press(ScanSwitch::first, 1900ms, 150ms);  // a move is no selection: moves at 2000
    EXPECT_EQ(run.take(), (Lines{"1100 select 0 (#10)", "1800 highlight 1 (#11)",
                                 "2000 highlight 2 (#12)"}));
}

TEST(ScanPress, BothSwitchesPressedTogetherSelectOnce) {
    ScanRun run(oneSwitch());
    run.page(3, 0ms);
    run.take();
    run.down(ScanSwitch::first, 1000ms);
    // Goes down before the selection at 1100 and would have lasted its own 100 ms at 1120. One
    // selection must come of the two overlapping presses all the same.
    run.down(ScanSwitch::second, 1020ms);
    run.up(ScanSwitch::first, 1400ms);
    run.up(ScanSwitch::second, 1400ms);
    EXPECT_EQ(run.take(), (Lines{"1100 select 0 (#10)"}));
}

TEST(ScanPress, ASwitchHeldDownCountsOnceWhateverRepeatsReachTheEngine) {
    for (const ScanSettings& s : {oneSwitch(), twoSwitches()}) {
        ScanRun run(s);
        run.page(3, 0ms);
        run.take();
        run.down(ScanSwitch::second, 1000ms);
        // The repeats come 30 ms apart, less than the acceptance time, and the last is 10 ms
        // before the release. If each one began the press anew, it would never count; if each
        // could count, there would be many selections.
        for (int t = 1030; t < 11000; t += 30) // a key's autorepeat, had it not been dropped
            run.down(ScanSwitch::second, ScanTime(t));
        run.up(ScanSwitch::second, 11000ms);
        // Only the selections are counted, because with one switch the highlight also moves during
        // these ten seconds and writes lines of its own.
        int selections = 0;
        for (const std::string& line : run.take())
            selections += line.find("select") != std::string::npos;
        EXPECT_EQ(selections, 1) << static_cast<int>(s.method);
        // The next press is a press of its own.
        run.press(ScanSwitch::second, 12000ms, 200ms);
        const Lines next = run.take();
        // back() on an empty vector is undefined, so the test has to stop here if nothing was
        // written.
        ASSERT_FALSE(next.empty());
        EXPECT_NE(next.back().find("12100 select"), std::string::npos) << next.back();
    }
}

// The highlight goes on while the switch is still down. After the selection at 1100 item 0 gets a
// plain interval of 1500 ms, without the first item's extra time, so item 1 follows at 2600 and
// item 2 at 4100.
TEST(ScanPress, AHeldSwitchThatHasCountedDoesNotHoldTheHighlight) {
    ScanRun run(oneSwitch());
    run.page(3, 0ms);
    run.take();
    run.down(ScanSwitch::first, 1000ms); // selects item 0 at 1100
    run.runUntil(4200ms);
    EXPECT_EQ(run.take(), (Lines{"1100 select 0 (#10)", "2600 highlight 1 (#11)",
                                 "4100 highlight 2 (#12)"}));
    run.up(ScanSwitch::first, 4200ms);
    EXPECT_TRUE(run.take().empty());
}

TEST(ScanPress, AnUpWithoutADownAndASwitchThatIsNoneOfOursAreNothing) {
    ScanRun run(twoSwitches());
    run.page(3, 0ms);
    run.take();
    run.up(ScanSwitch::second, 1000ms);
    run.up(ScanSwitch::first, 1000ms);
    // The press is three times the acceptance time, so it is ignored for its switch value and not
    // for its length.
    run.press(static_cast<ScanSwitch>(2), 1500ms, 300ms);
    EXPECT_TRUE(run.take().empty());
    // No deadline shows that none of these calls left a press waiting to be decided.
    EXPECT_FALSE(run.engine.nextDeadline().has_value());
}

} // namespace
