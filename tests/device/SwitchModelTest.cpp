// The switch's data: initial values, notification on every assignment, the key tables, the
// conversion of a cutoff into duration counts and the number texts of the diagnostic lines.
#include "DeviceTestSupport.h"

#include <cmath>
#include <limits>
#include <set>
#include <thread>

using S = QuorvellaneSwitch;
using Key = S::OutputKey;

TEST(DeviceModel, NewObjectHasTheInitialValuesAndOpensNothing) {
    // The values below are also the starting point of the notification test, which assigns most of
    // them again to show that an unchanged value still notifies.
    S sw;
    EXPECT_EQ(sw.connectionState(), S::ConnectionStatus::idle);
    EXPECT_FALSE(sw.hasSerialPort());
    EXPECT_FALSE(sw.isValid());
    EXPECT_FALSE(sw.lastError().has_value());
    EXPECT_EQ(sw.outputPath(), S::OutputPath::Switch);
    EXPECT_EQ(sw.outputMode(), S::OutputMode::Direct);
    // The three keys start out different, so a mix-up between direct, short and long would show.
    EXPECT_EQ(sw.outputKeys().directKey, Key::F1);
    EXPECT_EQ(sw.outputKeys().shortKey, Key::Space);
    EXPECT_EQ(sw.outputKeys().longKey, Key::Enter);
    EXPECT_EQ(sw.clarity(), 0.5f);
    EXPECT_EQ(sw.cutoff(), 1.5f);
    EXPECT_FALSE(sw.shortEnabled());
    EXPECT_TRUE(sw.longEnabled());
    EXPECT_FALSE(sw.justSaved());
    EXPECT_EQ(sw.readWriteProgress(), 0.0);
    EXPECT_EQ(sw.pollingState(), S::PollingState::none);
    EXPECT_FALSE(sw.bgIsProcessing());
    EXPECT_EQ(sw.detectedClarity(), 0.0);
    EXPECT_EQ(sw.detectedDuration(), 0.0);
    EXPECT_FALSE(sw.connectInProgress());
    EXPECT_EQ(sw.runningBackgroundTasks(), 0);
    S second; // a second instance is harmless
    EXPECT_EQ(second.connectionState(), S::ConnectionStatus::idle);
}

// Each published property notifies once per assignment, also when the value stays the same,
// and the signal carries the new value.
TEST(DeviceModel, EveryAssignmentNotifiesOnceAlsoOfTheSameValue) {
    S sw;
    // Attached before the first assignment; it turns each signal into a text of the form
    // name=value.
    SignalRecorder recorder(sw);
    struct Assignment {
        std::function<void()> assign;
        std::string event;
    };
    // The first thirteen rows assign the initial value again, so a setter that skipped equal
    // values would record nothing and fail. The last five assign new values, which shows that the
    // signal carries the new value and not the old one.
    const std::vector<Assignment> assignments = {
        {[&] { sw.setConnectionState(S::ConnectionStatus::idle); }, "connectionState=idle"},
        {[&] { sw.setOutputPath(S::OutputPath::Switch); }, "outputPath=Switch"},
        {[&] { sw.setOutputMode(S::OutputMode::Direct); }, "outputMode=Direct"},
        {[&] { sw.setOutputKeys(S::keyList{}); }, "outputKeys=F1/Space/Enter"},
        {[&] { sw.setClarity(0.5f); }, "clarity=0.5"},
        {[&] { sw.setCutoff(1.5f); }, "cutoff=1.5"},
        {[&] { sw.setShortEnabled(false); }, "shortEnabled=false"},
        {[&] { sw.setLongEnabled(true); }, "longEnabled=true"},
        {[&] { sw.setJustSaved(false); }, "justSaved=false"},
        {[&] { sw.setReadWriteProgress(0.0); }, "readWriteProgress=0.0"},
        {[&] { sw.setPollingState(S::PollingState::none); }, "pollingState=none"},
        {[&] { sw.setDetectedClarity(0.0); }, "detectedClarity=0.0"},
        {[&] { sw.setDetectedDuration(0.0); }, "detectedDuration=0.0"},
        {[&] { sw.setConnectionState(S::ConnectionStatus::writing); }, "connectionState=writing"},
        {[&] { sw.setOutputPath(S::OutputPath::BTKeyboard); }, "outputPath=BTKeyboard"},
        {[&] { sw.setCutoff(0.48f); }, "cutoff=0.48"},
        {[&] { sw.setPollingState(S::PollingState::duration); }, "pollingState=duration"},
        {[&] { sw.setDetectedDuration(1.24); }, "detectedDuration=1.24"},
    };
    for (const Assignment& a : assignments) {
        // Cleared per row, so comparing with a list of one entry catches a missing signal, a
        // second one and a signal from another property.
        recorder.clear();
        a.assign();
        EXPECT_EQ(recorder.events(), std::vector<std::string>{a.event});
    }
    // The values are stored, with no clamping or other side effect.
    EXPECT_EQ(sw.connectionState(), S::ConnectionStatus::writing);
    EXPECT_EQ(sw.outputPath(), S::OutputPath::BTKeyboard);
    // Exact comparison works because both sides are the same float. Against the double 0.48 it
    // would fail, as 0.48f lies slightly below it.
    EXPECT_EQ(sw.cutoff(), 0.48f);
    EXPECT_EQ(sw.pollingState(), S::PollingState::duration);
    EXPECT_EQ(sw.detectedDuration(), 1.24);
    EXPECT_FALSE(sw.bgIsProcessing()); // setting pollingState starts no worker
    EXPECT_EQ(sw.runningBackgroundTasks(), 0);
}

TEST(DeviceModel, ChangingOneKeyKeepsTheOtherTwo) {
    S sw;
    // The setter takes all three keys at once, so changing one means copying the current set,
    // editing the copy and assigning it back. Starting from a fresh keyList would reset the other
    // two to their defaults.
    S::keyList keys = sw.outputKeys();
    keys.shortKey = Key::Tilde3;
    sw.setOutputKeys(keys);
    EXPECT_EQ(sw.outputKeys().shortKey, Key::Tilde3);
    EXPECT_EQ(sw.outputKeys().directKey, Key::F1);
    EXPECT_EQ(sw.outputKeys().longKey, Key::Enter);
}

TEST(DeviceModel, KeyTablesHoldTheCodesAndTexts) {
    EXPECT_EQ(S::keyCode(Key::Tilde3), 0x02358020u);
    EXPECT_EQ(S::keyCode(Key::ShiftTab), 0x022B0000u);
    EXPECT_EQ(S::keyCode(Key::F12), 0x00450000u);
    EXPECT_EQ(S::keyForCode(0x003A0000u), Key::F1);
    // A code that belongs to no key gives an empty optional instead of some fallback key, so
    // callers must check before using the result.
    EXPECT_FALSE(S::keyForCode(0).has_value());
    EXPECT_EQ(S::keyDisplayString(Key::ShiftTab), "Shift+Tab");
    EXPECT_EQ(S::keyDisplayString(Key::UpArrow), "[Up Arrow]");
    EXPECT_EQ(S::keyDisplayString(Key::Tilde1), "~1");
    EXPECT_EQ(S::keyDisplayString(Key::Num0), "0");

    const auto& order = S::keyDisplayOrder();
    // Stops the test on a wrong size, because the checks below index up to 28.
    ASSERT_EQ(order.size(), 29u);
    EXPECT_EQ(order[0], Key::Space);
    EXPECT_EQ(order[1], Key::Enter);
    EXPECT_EQ(order[2], Key::Tab);
    EXPECT_EQ(order[26], Key::F10);
    EXPECT_EQ(order[27], Key::F11);
    EXPECT_EQ(order[28], Key::F12);

    // Both tables invert: every key has its own code and its own text, and the order is the
    // declaration order.
    std::set<uint32_t> codes;
    std::set<std::string> texts;
    for (size_t i = 0; i < order.size(); ++i) {
        const Key key = order[i];
        // Position and ordinal agree, from 0 for Space to 28 for F12. Inserting a key in the enum
        // therefore means inserting it at the same place in the display order.
        EXPECT_EQ(S::ordinal(key), static_cast<int>(i));
        // insert() reports false for a value already present. Two keys with one code could not be
        // told apart when a code is turned back into a key.
        EXPECT_TRUE(codes.insert(S::keyCode(key)).second);
        EXPECT_TRUE(texts.insert(S::keyDisplayString(key)).second);
        EXPECT_EQ(S::keyForCode(S::keyCode(key)), key);
        EXPECT_EQ(S::keyForDisplayString(S::keyDisplayString(key)), key);
    }
}

// The tables are built on first use; many threads using them first at once all see the same
// complete tables. (Each test runs in a process of its own, so this is the first use.)
TEST(DeviceModel, KeyTablesAreSafeToBuildFromManyThreads) {
    // Holds the threads back until all have been created, so that their first lookups fall as
    // close together as possible.
    std::atomic<bool> go{false};
    // The threads only count their mismatches; the one check on the total is made after they have
    // ended.
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            while (!go.load()) {
            }
            // The eight threads get the ordinals 0, 7, 14, 21, 28, 6, 13 and 20, all different.
            // The cast is valid because ordinals run from 0 to 28 without gaps.
            const Key key = static_cast<Key>((t * 7) % 29);
            // One pass touches the code table, the text table and the order, each in both
            // directions where it has two.
            if (S::keyForCode(S::keyCode(key)) != key || S::keyDisplayOrder().size() != 29 ||
                S::keyForDisplayString(S::keyDisplayString(key)) != key)
                mismatches.fetch_add(1);
        });
    go.store(true);
    for (auto& thread : threads)
        thread.join();
    // Read after the joins, when no thread can still add to it.
    EXPECT_EQ(mismatches.load(), 0);
}

TEST(DeviceModel, CutoffBecomesCountsOf40MsClampedIntoSixteenBits) {
    struct Case {
        float seconds;
        uint16_t counts;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Fractions are cut off, not rounded: 0.5 s is 12.5 counts and gives 12, 1.5 s is 37.5 and
    // gives 37. The 0.48 row guards the arithmetic, since 0.48f divided by the double 0.04 falls
    // just below 12 and would be cut to 11. At the top 2621.44 s would be 65536 and is held at
    // 65535. Negative values and NaN give 0; they need handling before the conversion, because
    // casting an out-of-range float to an integer is undefined.
    const Case cases[] = {
        {1.0f, 25},   {0.5f, 12}, {1.5f, 37},         {0.48f, 12},      {0.0f, 0},         {0.039f, 0},
        {-0.04f, 0},  {-1.0f, 0}, {-1e9f, 0},         {2621.4f, 65535}, {2621.44f, 65535}, {1e6f, 65535},
        {inf, 65535}, {-inf, 0},  {std::nanf(""), 0}, {2000.0f, 50000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(S::durationCounts(c.seconds), c.counts) << "seconds " << c.seconds;
}

// The names are C strings, hence the comparison by content and not by pointer. The recorded events
// are written with the same words, such as connectionState=idle, so renaming one affects those
// expectations too.
TEST(DeviceModel, CaseNames) {
    EXPECT_STREQ(S::name(S::ConnectionStatus::idle), "idle");
    EXPECT_STREQ(S::name(S::ConnectionStatus::connecting), "connecting");
    EXPECT_STREQ(S::name(S::ConnectionStatus::connected), "connected");
    EXPECT_STREQ(S::name(S::ConnectionStatus::disconnected), "disconnected");
    EXPECT_STREQ(S::name(S::ConnectionStatus::writing), "writing");
    EXPECT_STREQ(S::name(S::ConnectionStatus::error), "error");
    EXPECT_STREQ(S::name(S::PollingState::clarity), "clarity");
    EXPECT_STREQ(S::name(S::OutputPath::USBKeyboard), "USBKeyboard");
    EXPECT_STREQ(S::name(S::OutputMode::LongShort), "LongShort");
}

TEST(DeviceDecimalText, ShortestRoundTripWithAPointAndNoLocale) {
    // The float must be formatted as a float. Widened to double first, its shortest exact text
    // would be 0.47999998927116394.
    EXPECT_EQ(DecimalText::of(0.48f), "0.48");
    // A whole number keeps a ".0", so it still reads as a decimal; a text with an exponent, as for
    // 1e20 below, gets no point.
    EXPECT_EQ(DecimalText::of(1.0f), "1.0");
    EXPECT_EQ(DecimalText::of(0.75f), "0.75");
    // 31 counts of 40 ms, computed in double, print as 1.24 with no trailing digits of rounding
    // error.
    EXPECT_EQ(DecimalText::of(31 * 0.04), "1.24");
    EXPECT_EQ(DecimalText::of(2.0), "2.0");
    EXPECT_EQ(DecimalText::of(0.1f), "0.1");
    EXPECT_EQ(DecimalText::of(1e20), "1e+20");
    EXPECT_EQ(DecimalText::of(std::numeric_limits<double>::quiet_NaN()), "nan");
    EXPECT_EQ(DecimalText::of(-std::numeric_limits<float>::infinity()), "-inf");
}

#ifndef NDEBUG
// Published properties change on the GUI thread only; anything else is a programming error.
TEST(DeviceModelDeathTest, SettersAssertTheGuiThread) {
    // Starts the test program anew for the child process instead of continuing from a bare fork,
    // which is unreliable once threads are involved.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in the child: the switch is created on its main thread and the setter is
    // called from a second one. The test passes only if the process dies and its error output
    // contains the text given last. The check is an assertion, so the test exists only in builds
    // that keep assertions.
    EXPECT_DEATH(
        {
            S sw;
            std::thread other([&sw] { sw.setClarity(0.25f); });
            other.join();
        },
        "GUI thread");
}
#endif
