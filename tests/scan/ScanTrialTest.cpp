// A change of the scanning settings made by scanning: on trial until a press counts under the new
// settings within 15 s, otherwise the settings of before come back.
#include "ScanRun.h"

#include <gtest/gtest.h>

using namespace scantest;

namespace {

// Differs from oneSwitch() in the interval alone, 1000 ms against 1500, so the times of the
// highlight lines tell which settings are in force. The value is within range and on a step, so
// the engine's settings can be compared with it directly.
ScanSettings fasterOneSwitch() {
    ScanSettings s = oneSwitch();
    s.interval = 1000ms;
    return s;
}

// The press that confirms is used up by confirming: it counts at 2800 with item 1 highlighted, yet
// no selection is written.
TEST(ScanTrial, APressUnderTheNewSettingsKeepsThemAndOnlyConfirms) {
    ScanRun run(oneSwitch());
    run.page(3, 0ms);
    run.trySettings(fasterOneSwitch(), 1000ms);
    EXPECT_TRUE(run.engine.onTrial());
    // The trial lasts 15 s from the change: 1000 + 15000.
    EXPECT_EQ(run.engine.trialEnds(), std::optional(ScanTime(16000ms)));
    EXPECT_EQ(run.engine.settings().interval, 1000ms);
    // Item 0 moves on at 2000, the change at 1000 plus the new interval. The time already spent on
    // it is not taken off, and the first item's extra time is not added again.
    run.runUntil(2500ms);
    // The highlighted item stays and gets a whole new interval.
    EXPECT_EQ(run.take(), (Lines{"0 highlight 0 (#10)", "2000 highlight 1 (#11)"}));
    run.press(2700ms);
    EXPECT_EQ(run.take(), (Lines{"2800 settings kept"}));
    EXPECT_FALSE(run.engine.onTrial());
    EXPECT_EQ(run.engine.settings(), fasterOneSwitch());
    // From now on a press selects again.
    run.press(3500ms);
    // Confirming did not restart the interval: item 1, highlighted at 2000, gives way at 3000 as
    // it would have without the press. The press at 3500 therefore finds item 2.
    EXPECT_EQ(run.take(), (Lines{"3000 highlight 2 (#12)", "3600 select 2 (#12)"}));
    // Runs past 16000, when the trial would have ended, to show that nothing of it is left to come
    // due.
    run.runUntil(20000ms);
    for (const std::string& line : run.take())
        EXPECT_EQ(line.find("restored"), std::string::npos) << line;
}

TEST(ScanTrial, WithoutAPressTheSettingsOfBeforeComeBack) {
    ScanRun run(oneSwitch());
    run.page(3, 0ms);
    run.take();
    // The change is to another method, so scanning starts over on the first item, both now and
    // when the old settings come back.
    run.trySettings(twoSwitches(), 1000ms);
    // Step scan at once: the first item, and nothing moves by itself.
    EXPECT_EQ(run.take(), (Lines{"1000 highlight 0 (#10)"}));
    run.runUntil(16000ms);
    EXPECT_EQ(run.take(), (Lines{"16000 settings restored", "16000 highlight 0 (#10)"}));
    EXPECT_FALSE(run.engine.onTrial());
    EXPECT_EQ(run.engine.settings(), oneSwitch());
    // The restored one-switch scan gives the first item its extra time again: 16000 + 2250 =
    // 18250.
    run.runUntil(18250ms);
    EXPECT_EQ(run.take(), (Lines{"18250 highlight 1 (#11)"}));
}

TEST(ScanTrial, WhatDoesNotCountUnderTheNewSettingsDoesNotConfirm) {
    const struct {
        const char* what;
        std::chrono::milliseconds down;
        std::chrono::milliseconds length;
        bool kept;
    } cases[] = {
        // The new acceptance time is 0.5 s; the old one, 0.1 s, would have taken these.
        {"a press shorter than the new acceptance time", 3000ms, 400ms, false},
        {"a press of the new acceptance time", 3000ms, 500ms, true},
        {"a press counting at the last moment", 15500ms, 600ms, true},
        // Let go after the old settings are back: begun under others, it counts under none.
        {"a press counting a moment too late", 15501ms, 600ms, false},
        {"a press within the ignore-repeats time after the selection", 1300ms, 700ms, false},
        {"a press just after the ignore-repeats time", 1400ms, 700ms, true},
    };
    for (const auto& c : cases) {
        ScanSettings s = twoSwitches();
        ScanRun run(s);
        run.page(3, 0ms);
        // This selection also starts the 500 ms of ignored repeats, which last until 1400 and
        // carry on into the trial. That is why a press begun at 1300 confirms nothing and one
        // begun at 1400 does.
        run.press(ScanSwitch::second, 800ms, 200ms); // selects at 900: the change of settings
        ScanSettings slower = s;
        slower.acceptance = 500ms;
        run.trySettings(slower, 1000ms);
        run.take();
        run.press(ScanSwitch::second, c.down, c.length);
        run.runUntil(20000ms);
        const Lines lines = run.take();
        // A press that confirms is reported 500 ms after its down, by the new acceptance time. One
        // begun at 15500 counts at 16000, the very moment the trial ends, and still wins over the
        // return. One begun at 15501 would count at 16001 and loses.
        const Lines expected = c.kept ? Lines{std::to_string((c.down + 500ms).count()) + " settings kept"}
                                      : Lines{"16000 settings restored"};
        EXPECT_EQ(lines, expected) << c.what;
    }
}

// With one loop of 500 ms an item and no extra time, item 0 is left at 1500 and item 1 at 2000,
// and the scan pauses there with the trial still running. One press then both keeps the settings
// and starts the scan again from the first item, without selecting.
TEST(ScanTrial, ThePressThatConfirmsGoesOnAfterAPauseWithoutSelecting) {
    ScanRun run(oneSwitch());
    run.page(2, 0ms);
    ScanSettings quick = oneSwitch();
    quick.interval = 500ms;
    quick.loops = 1;
    quick.firstItemExtraPercent = 0;
    run.trySettings(quick, 1000ms);
    run.runUntil(5000ms);
    EXPECT_EQ(run.take(), (Lines{"0 highlight 0 (#10)", "1500 highlight 1 (#11)",
                                 "2000 highlight none", "2000 paused after loops"}));
    run.press(5000ms);
    EXPECT_EQ(run.take(), (Lines{"5100 settings kept", "5100 resumed", "5100 highlight 0 (#10)"}));
    EXPECT_EQ(run.engine.settings(), quick.bounded());
}

TEST(ScanTrial, APressBegunUnderTheOldSettingsConfirmsNothing) {
    ScanSettings s = twoSwitches();
    s.acceptance = 300ms;
    ScanRun run(s);
    run.page(3, 0ms);
    run.take();
    // Held until 2000, this press passes both the old acceptance time and the new one of 100 ms.
    // The change at 1000 has cancelled it, so it neither moves the highlight nor confirms.
    run.down(ScanSwitch::first, 900ms); // would count at 1200
    run.trySettings(twoSwitches(), 1000ms);
    run.up(ScanSwitch::first, 2000ms);
    run.runUntil(16000ms);
    EXPECT_EQ(run.take(), (Lines{"16000 settings restored"}));
}

TEST(ScanTrial, ASecondChangeOnTrialFallsBackToTheSettingsFinalBeforeTheFirst) {
    ScanRun run(oneSwitch());
    run.page(3, 0ms);
    run.trySettings(fasterOneSwitch(), 1000ms);
    ScanSettings slower = oneSwitch();
    slower.interval = 3000ms;
    run.trySettings(slower, 2000ms);
    // The second change starts a full 15 s of its own: 2000 + 15000, not the 16000 of the first.
    EXPECT_EQ(run.engine.trialEnds(), std::optional(ScanTime(17000ms)));
    run.take();
    run.runUntil(17000ms);
    // The highlight keeps moving in the meantime, so the lines about settings are picked out.
    // There must be just one return, straight to the settings from before both changes and not by
    // way of the faster ones.
    Lines restored;
    for (const std::string& line : run.take())
        if (line.find("settings") != std::string::npos)
            restored.push_back(line);
    EXPECT_EQ(restored, (Lines{"17000 settings restored"}));
    EXPECT_EQ(run.engine.settings(), oneSwitch());
}

TEST(ScanTrial, SettingsAppliedDirectlyEndTheTrialWithoutAReport) {
    ScanRun run(oneSwitch());
    run.page(3, 0ms);
    run.trySettings(twoSwitches(), 1000ms);
    run.applySettings(fasterOneSwitch(), 2000ms);
    EXPECT_FALSE(run.engine.onTrial());
    run.take();
    // Goes well beyond 16000, the end of the trial that was broken off; no return may come then,
    // and the applied settings stay.
    run.runUntil(20000ms);
    for (const std::string& line : run.take())
        EXPECT_EQ(line.find("settings"), std::string::npos) << line;
    EXPECT_EQ(run.engine.settings(), fasterOneSwitch());
}

TEST(ScanTrial, TurningScanningOffIsConfirmedByAPressToo) {
    for (const bool press : {true, false}) {
        ScanRun run(oneSwitch());
        run.page(3, 0ms);
        run.take();
        // Default settings have scanning off. The highlight goes at once, but during the trial a
        // press must still be timed, or nobody could confirm the change by a switch.
        run.trySettings(ScanSettings{}, 1000ms);
        EXPECT_EQ(run.take(), (Lines{"1000 highlight none"}));
        EXPECT_EQ(run.engine.settings().method, ScanMethod::off);
        if (press)
            run.press(5000ms);
        run.runUntil(17000ms);
        if (press) {
            EXPECT_EQ(run.take(), (Lines{"5100 settings kept"}));
            EXPECT_EQ(run.engine.settings().method, ScanMethod::off);
            // Off: presses do nothing and nothing is due.
            run.press(21000ms);
            EXPECT_TRUE(run.take().empty());
            EXPECT_FALSE(run.engine.nextDeadline().has_value());
        } else {
            // Scanning comes back together with its highlight, which starts over on the first
            // item.
            EXPECT_EQ(run.take(), (Lines{"16000 settings restored", "16000 highlight 0 (#10)"}));
            EXPECT_EQ(run.engine.settings().method, ScanMethod::oneSwitch);
        }
    }
}

TEST(ScanTrial, AChangeTheEngineDoesNotHoldIsOnTrialAllTheSame) {
    // Which key is which switch is the wizard's: it starts a trial with unchanged settings.
    for (const bool press : {true, false}) {
        ScanRun run(twoSwitches());
        run.page(3, 0ms);
        run.take();
        // The settings are equal to those in force, so there is no change to show and no line is
        // written, yet the trial runs as usual.
        run.trySettings(twoSwitches(), 1000ms);
        EXPECT_TRUE(run.take().empty());
        EXPECT_TRUE(run.engine.onTrial());
        if (press)
            run.press(ScanSwitch::first, 2000ms, 200ms);
        run.runUntil(20000ms);
        EXPECT_EQ(run.take(), press ? Lines{"2100 settings kept"} : Lines{"16000 settings restored"});
        // Neither way moved the highlight.
        EXPECT_EQ(run.engine.highlighted(), std::optional<std::size_t>(0));
    }
}

} // namespace
