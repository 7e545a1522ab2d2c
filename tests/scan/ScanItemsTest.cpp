// What is scanned: a page's items changing while scanning, an empty list, and a helper taking
// over (scanning paused from outside until the next press).
#include "ScanRun.h"

#include <gtest/gtest.h>

using namespace scantest;

namespace {

// Changes what is scanned in the middle of a run and checks where the highlight lands and which
// deadline survives. A new page restarts at its first item with the extra time, while a change
// within the same page tries to keep the highlighted item and its running time. Empty lists,
// pauses from outside and scanning turned off must leave nothing due. Several tests run with one
// switch and with two, since these rules do not depend on who moves the highlight.
TEST(ScanItems, ANewPageStartsAtItsFirstItemWithTheExtraTime) {
    ScanRun run(oneSwitch());
    run.page(3, 0ms);
    run.runUntil(4000ms);
    run.take();
    run.page(2, 4000ms, 20);
    run.runUntil(8000ms);
    EXPECT_EQ(run.take(), (Lines{"4000 highlight 0 (#20)", "6250 highlight 1 (#21)",
                                 "7750 highlight 0 (#20)"}));
}

// With two switches the first one steps and the second selects. The step at 1100 leaves the
// highlight on item 1, so the selection of item 0 shows that the new page reset the position.
TEST(ScanItems, ANewPageInStepScanStartsAtItsFirstItem) {
    ScanRun run(twoSwitches());
    run.page(3, 0ms);
    run.press(ScanSwitch::first, 1000ms, 200ms);
    run.take();
    run.page(4, 2000ms, 30);
    EXPECT_EQ(run.take(), (Lines{"2000 highlight 0 (#30)"}));
    run.press(ScanSwitch::second, 3000ms, 200ms);
    EXPECT_EQ(run.take(), (Lines{"3100 select 0 (#30)"}));
}

// The highlight follows the item's id, not its place. Only when the id is gone does the place
// decide, cut down to the last item: place 1 in a list of one becomes 0. That replacement gets a
// fresh plain interval, without the extra time even at place 0: 3000 + 1500 = 4500.
TEST(ScanItems, TheSamePageWithOtherItemsKeepsTheHighlightedItemWhereItCan) {
    const struct {
        const char* what;
        std::vector<ScanItemId> items;
        Lines expected; // from the change at 3000 to 6000; item 1 (#11) is highlighted until 3750
    } cases[] = {
        {"the same items: nothing to tell, the time runs on", {10, 11, 12},
         {"3750 highlight 2 (#12)", "5250 highlight 0 (#10)"}},
        {"an item added before it: its new place, the time runs on", {9, 10, 11, 12},
         {"3000 highlight 2 (#11)", "3750 highlight 3 (#12)", "5250 highlight 0 (#9)"}},
        {"it went away: the one now at its place, with a whole interval", {10, 12, 13},
         {"3000 highlight 1 (#12)", "4500 highlight 2 (#13)", "6000 highlight 0 (#10)"}},
        {"it and all after it went away: the last", {10},
         {"3000 highlight 0 (#10)", "4500 highlight 0 (#10)", "6000 highlight 0 (#10)"}},
    };
    for (const auto& c : cases) {
        ScanRun run(oneSwitch());
        run.page(3, 0ms);
        run.runUntil(3000ms);
        run.take();
        run.items(c.items, ScanItemsChange::samePage, 3000ms);
        // The end moment is included, so moves due exactly at 6000 belong to the expected lines.
        run.runUntil(6000ms);
        EXPECT_EQ(run.take(), c.expected) << c.what;
    }
}

// The limit counts rounds, not highlights, so a list that grows during the first round is scanned
// in full in both: 2250 + 7 × 1500 = 12750. The change at 1000 gives no line because item 0 keeps
// its place and its time.
TEST(ScanItems, ItemsAddedToThePageAreScannedForTheRoundsLeft) {
    ScanSettings s = oneSwitch();
    s.loops = 2;
    ScanRun run(s);
    run.page(1, 0ms);
    run.items(ids(4), ScanItemsChange::samePage, 1000ms);
    run.runUntil(60000ms);
    EXPECT_EQ(run.take(), (Lines{"0 highlight 0 (#10)", "2250 highlight 1 (#11)",
                                 "3750 highlight 2 (#12)", "5250 highlight 3 (#13)",
                                 "6750 highlight 0 (#10)", "8250 highlight 1 (#11)",
                                 "9750 highlight 2 (#12)", "11250 highlight 3 (#13)",
                                 "12750 highlight none", "12750 paused after loops"}));
}

TEST(ScanItems, WithNothingToScanNothingIsHighlightedDueOrSelected) {
    for (const ScanSettings& s : {oneSwitch(), twoSwitches()}) {
        ScanRun run(s);
        run.page(0, 0ms);
        EXPECT_FALSE(run.engine.nextDeadline().has_value());
        run.press(ScanSwitch::first, 1000ms, 200ms);
        run.press(ScanSwitch::second, 2000ms, 200ms);
        run.runUntil(60000ms);
        EXPECT_TRUE(run.take().empty());
        EXPECT_FALSE(run.engine.highlighted().has_value());
        // Items shown later: scanning starts at the first of them.
        run.items(ids(2), ScanItemsChange::samePage, 60000ms);
        EXPECT_EQ(run.take(), (Lines{"60000 highlight 0 (#10)"}));
    }
}

// Losing the items is not a pause: the highlight goes and no deadline is left, but the pause state
// stays none, so no press is needed to go on once there are items.
TEST(ScanItems, ItemsGoneWhileScanningTakeTheHighlightAway) {
    ScanRun run(oneSwitch());
    run.page(3, 0ms);
    run.runUntil(3000ms);
    run.take();
    run.items({}, ScanItemsChange::samePage, 3000ms);
    EXPECT_EQ(run.take(), (Lines{"3000 highlight none"}));
    EXPECT_FALSE(run.engine.nextDeadline().has_value());
    EXPECT_EQ(run.engine.pause(), ScanPause::none);
}

TEST(ScanItems, AHelperPausesScanningUntilTheNextPressWhichRestartsAtTheFirstItem) {
    for (const ScanSettings& s : {oneSwitch(), twoSwitches()}) {
        ScanRun run(s);
        run.page(3, 0ms);
        run.runUntil(3000ms);
        run.take();
        run.pauseFromOutside(3000ms);
        EXPECT_EQ(run.take(), (Lines{"3000 highlight none", "3000 paused from outside"}));
        EXPECT_FALSE(run.engine.nextDeadline().has_value());
        run.pauseFromOutside(3500ms); // already paused: nothing more
        // The helper goes to another page: it is not scanned until the press.
        run.page(2, 4000ms, 20);
        run.runUntil(30000ms);
        // Covers both the repeated pause at 3500 and the new page at 4000, neither of which may
        // give a decision.
        EXPECT_TRUE(run.take().empty());
        // Either switch goes on, and neither selects.
        run.press(ScanSwitch::second, 30000ms, 200ms);
        EXPECT_EQ(run.take(), (Lines{"30100 resumed", "30100 highlight 0 (#20)"}));
    }
}

// One item for three loops ends at 2250 + 2 × 1500 = 5250, so the engine is already paused at
// 10000. The first reason for the pause is kept.
TEST(ScanItems, APauseFromOutsideDoesNotChangeAPauseAfterTheLoops) {
    ScanRun run(oneSwitch());
    run.page(1, 0ms);
    run.runUntil(10000ms);
    run.take();
    run.pauseFromOutside(10000ms);
    EXPECT_TRUE(run.take().empty());
    EXPECT_EQ(run.engine.pause(), ScanPause::afterLoops);
}

TEST(ScanItems, WithScanningOffNothingIsScannedOrPaused) {
    ScanRun run(ScanSettings{});
    run.page(3, 0ms);
    // Must leave no trace while scanning is off: a remembered pause would hold back the highlight
    // when the settings turn scanning on at 60000.
    run.pauseFromOutside(1000ms);
    run.press(2000ms);
    run.runUntil(60000ms);
    EXPECT_TRUE(run.take().empty());
    EXPECT_EQ(run.engine.pause(), ScanPause::none);
    EXPECT_FALSE(run.engine.nextDeadline().has_value());
    // Turned on, it starts at the first item.
    run.applySettings(oneSwitch(), 60000ms);
    EXPECT_EQ(run.take(), (Lines{"60000 highlight 0 (#10)"}));
}

// The ids are neither sorted nor consecutive, so a mix-up of place and id would show: two steps
// reach place 2, whose id is 42.
TEST(ScanItems, ASelectionReportsTheIdOfTheItemShownNow) {
    ScanRun run(twoSwitches());
    run.items({7, 3, 42}, ScanItemsChange::newPage, 0ms);
    run.press(ScanSwitch::first, 500ms, 200ms);
    run.press(ScanSwitch::first, 1000ms, 200ms);
    run.press(ScanSwitch::second, 2000ms, 200ms);
    EXPECT_EQ(run.take(), (Lines{"0 highlight 0 (#7)", "600 highlight 1 (#3)",
                                 "1100 highlight 2 (#42)", "2100 select 2 (#42)"}));
}

} // namespace
