// The trial's countdown and what a hum does under the programmed settings, on the test's own
// clock: nothing here waits real time.
#include "TrialCountdown.h"
#include "TrialHum.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ms = std::chrono::milliseconds;
using End = TrialCountdown::End;
// The tests reckon from a moment far from zero, so a countdown that took its times as counted from
// zero would give wrong results.
constexpr ScanTime start{5'000'000};

ScanTime at(double seconds) {
    return start + ms(static_cast<long long>(seconds * 1000));
}

// Runs the countdown from one deadline to the next until nothing is due; what it said, and the
// moment it asked for the return (none: it never did).
struct CountdownRun {
    std::vector<int> said;
    std::optional<ScanTime> returnedAt;
};
// Ticks at exactly the moments the countdown asks for, as a timer would, so a mark or return that
// is not announced by nextDeadline() is missed here.
CountdownRun runToEnd(TrialCountdown& countdown) {
    CountdownRun run;
    // The limit keeps a deadline that never moves on from hanging the test. A full run needs four
    // rounds: three marks and the return.
    for (int i = 0; i < 20; ++i) {
        const std::optional<ScanTime> next = countdown.nextDeadline();
        if (!next)
            break;
        const TrialCountdown::Decisions d = countdown.tick(*next);
        if (d.speakSecondsLeft)
            run.said.push_back(*d.speakSecondsLeft);
        if (d.returnNow) {
            // Checked before the moment is stored, so a second request for the return fails the
            // test instead of quietly replacing the first.
            EXPECT_FALSE(run.returnedAt) << "the return is asked for once";
            run.returnedAt = *next;
        }
    }
    return run;
}

// The marks are seconds left, so 60, 30 and 10 fall due 30, 60 and 80 s after the start, and the
// return at 90.
TEST(TrialCountdown, WithoutAHumItSaysTheMarksAndAsksForTheReturnAtNinetySeconds) {
    TrialCountdown countdown(true, start);
    EXPECT_TRUE(countdown.counting());
    EXPECT_FALSE(countdown.keepOffered());
    EXPECT_EQ(countdown.secondsLeft(start), 90);
    const CountdownRun run = runToEnd(countdown);
    EXPECT_EQ(run.said, (std::vector<int>{60, 30, 10}));
    ASSERT_TRUE(run.returnedAt);
    EXPECT_EQ(*run.returnedAt, at(90));
    EXPECT_EQ(countdown.end(), End::ranOut);
    EXPECT_FALSE(countdown.counting());
    EXPECT_FALSE(countdown.nextDeadline());
    EXPECT_EQ(countdown.secondsLeft(at(95)), 0);
    // Ended: nothing more is due, whatever is asked.
    EXPECT_FALSE(countdown.tick(at(200)).returnNow);
    // Running out was itself an end, so a later decision is refused and finish() returns false.
    EXPECT_FALSE(countdown.finish(End::kept, at(200)));
}

// A tick that comes 1 ms early gives no decision and uses nothing up: the first mark is still due
// at 30 s and is said then.
TEST(TrialCountdown, NothingIsDueBeforeItsMoment) {
    TrialCountdown countdown(true, start);
    const TrialCountdown::Decisions early = countdown.tick(at(29.999));
    EXPECT_FALSE(early.speakSecondsLeft);
    EXPECT_FALSE(early.returnNow);
    EXPECT_EQ(countdown.nextDeadline(), at(30));
    EXPECT_EQ(countdown.tick(at(30)).speakSecondsLeft, 60);
    // This tick goes past the marks for 30 and 10 s left, but the return still waits for the full
    // 90.
    EXPECT_FALSE(countdown.tick(at(89.999)).returnNow);
    EXPECT_TRUE(countdown.tick(at(90)).returnNow);
}

// With 89.999 s left it shows 90, and with half a second left 1, so 0 does not appear while time
// remains.
TEST(TrialCountdown, TheTimeLeftIsRoundedUp) {
    TrialCountdown countdown(true, start);
    EXPECT_EQ(countdown.secondsLeft(at(0.001)), 90);
    EXPECT_EQ(countdown.secondsLeft(at(1)), 89);
    EXPECT_EQ(countdown.secondsLeft(at(89.5)), 1);
    // A moment earlier than one seen counts as that one.
    countdown.tick(at(50));
    EXPECT_EQ(countdown.secondsLeft(at(10)), 40);
}

// By 81 s all three marks have passed. Only the latest is spoken, as 10 although 9 s are left, and
// the older ones are dropped, so the next thing due is the return.
TEST(TrialCountdown, ALateTickSaysOnlyTheLastMarkItPassed) {
    TrialCountdown countdown(true, start);
    const TrialCountdown::Decisions late = countdown.tick(at(81));
    EXPECT_EQ(late.speakSecondsLeft, 10);
    EXPECT_FALSE(late.returnNow);
    EXPECT_EQ(countdown.nextDeadline(), at(90));
    // Past the end at once: the return, and no mark.
    TrialCountdown other(true, start);
    const TrialCountdown::Decisions over = other.tick(at(120));
    EXPECT_TRUE(over.returnNow);
    EXPECT_FALSE(over.speakSecondsLeft);
}

// The hum only makes keeping possible. Someone still has to decide, so the marks and the return
// come just as without it.
TEST(TrialCountdown, AHumOffersKeepButDoesNotStopTheCountdown) {
    TrialCountdown countdown(true, start);
    countdown.humDetected(at(12));
    EXPECT_EQ(countdown.hums(), 1u);
    EXPECT_TRUE(countdown.keepOffered());
    EXPECT_TRUE(countdown.counting());
    const CountdownRun run = runToEnd(countdown);
    EXPECT_EQ(run.said, (std::vector<int>{60, 30, 10}));
    EXPECT_TRUE(run.returnedAt);
}

TEST(TrialCountdown, AHumAfterTheEndDoesNotCount) {
    TrialCountdown countdown(true, start);
    // humDetected first does whatever is due at its moment and hands it back, so a caller must act
    // on its result as on that of tick(). Here the time ran out at 90, the return comes from this
    // call, and the hum at 91 finds the countdown ended.
    const TrialCountdown::Decisions due = countdown.humDetected(at(91));
    EXPECT_TRUE(due.returnNow);
    EXPECT_EQ(countdown.hums(), 0u);
    EXPECT_FALSE(countdown.keepOffered());
}

// The first decision stands: after it there is no deadline and no return, and a second finish()
// returns false without changing the reason.
TEST(TrialCountdown, EachDecisionEndsIt) {
    for (const End why : {End::kept, End::wentBack, End::otherDevice, End::closing}) {
        TrialCountdown countdown(true, start);
        countdown.tick(at(40));
        EXPECT_TRUE(countdown.finish(why, at(41)));
        EXPECT_EQ(countdown.end(), why);
        EXPECT_FALSE(countdown.counting());
        EXPECT_FALSE(countdown.nextDeadline());
        EXPECT_FALSE(runToEnd(countdown).returnedAt) << static_cast<int>(why);
        EXPECT_FALSE(countdown.finish(End::wentBack, at(42)));
        EXPECT_EQ(countdown.end(), why);
    }
}

// Stopping is not ending. No deadline is left and the return is never asked for, but end() stays
// none, so finish() still takes the decision. A second call finds nothing to stop and returns
// false.
TEST(TrialCountdown, AHelperStopsTheCountdownAndKeepIsOffered) {
    TrialCountdown countdown(true, start);
    EXPECT_TRUE(countdown.helperPresent(at(5)));
    EXPECT_TRUE(countdown.stoppedByHelper());
    EXPECT_FALSE(countdown.counting());
    EXPECT_TRUE(countdown.keepOffered());
    EXPECT_EQ(countdown.end(), End::none); // the helper decides
    EXPECT_FALSE(runToEnd(countdown).returnedAt);
    EXPECT_FALSE(countdown.helperPresent(at(6)));
    EXPECT_TRUE(countdown.finish(End::wentBack, at(7)));
}

// The constructor's first argument turns the countdown on. Without it keeping is offered from the
// start with no hum needed, and secondsLeft() is 0 rather than 90. The trial is still undecided,
// so finish() works as usual.
TEST(TrialCountdown, WithoutProtectionNothingCountsDown) {
    TrialCountdown countdown(false, start);
    EXPECT_FALSE(countdown.counting());
    EXPECT_TRUE(countdown.keepOffered());
    EXPECT_FALSE(countdown.nextDeadline());
    EXPECT_FALSE(countdown.tick(at(500)).returnNow);
    EXPECT_EQ(countdown.secondsLeft(at(1)), 0);
    EXPECT_FALSE(countdown.helperPresent(at(2)));
    EXPECT_EQ(countdown.end(), End::none);
    EXPECT_TRUE(countdown.finish(End::kept, at(3)));
}

// One hum and what is expected of it: its length and the programmed outputs go in, and its class,
// the output it belongs to and whether that output is on come out.
struct HumCase {
    const char* name;
    TrialOutputs outputs;
    double seconds;
    bool isShort;
    TrialHum::Output output;
    bool outputOn;
};

// The class depends on the length alone, and a hum exactly at the cutoff of 1.0 s is short.
// Outside direct mode the output follows the class even when it is switched off: 0.4 s with only
// the long output on gives the short output with outputOn false, not the long one. In direct mode
// both classes go to the direct output, but isShort is still worked out.
TEST(TrialHum, EachHumTriggersTheOutputOfItsClassOrTheDirectOne) {
    using O = TrialHum::Output;
    const TrialOutputs both{false, true, true, 1.0};
    const TrialOutputs shortOnly{false, true, false, 1.0};
    const TrialOutputs longOnly{false, false, true, 1.0};
    const TrialOutputs direct{true, false, false, 1.0};
    const std::vector<HumCase> cases = {
        {"short, both on", both, 0.4, true, O::shortOutput, true},
        {"at the cutoff is short", both, 1.0, true, O::shortOutput, true},
        {"just over the cutoff is long", both, 1.04, false, O::longOutput, true},
        {"long, both on", both, 2.2, false, O::longOutput, true},
        {"short with the short output off", longOnly, 0.4, true, O::shortOutput, false},
        {"long with the long output off", shortOnly, 2.2, false, O::longOutput, false},
        {"short with only the short output", shortOnly, 0.4, true, O::shortOutput, true},
        {"direct, short hum", direct, 0.4, true, O::direct, true},
        {"direct, long hum", direct, 2.2, false, O::direct, true},
    };
    for (const HumCase& c : cases) {
        const TrialHum hum = TrialHum::of(c.seconds, c.outputs);
        // An exact comparison of doubles holds here because the length is expected back unchanged.
        EXPECT_EQ(hum.seconds, c.seconds) << c.name;
        EXPECT_EQ(hum.isShort, c.isShort) << c.name;
        EXPECT_EQ(hum.output, c.output) << c.name;
        EXPECT_EQ(hum.outputOn, c.outputOn) << c.name;
    }
}

} // namespace
