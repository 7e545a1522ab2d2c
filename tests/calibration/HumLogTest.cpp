// Hums told apart from the device repeating the last length.
#include "HumLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// A length counts as new when it is not zero and differs from the report just before it. The
// closing 0.8 therefore counts although 0.8 came earlier, because 0.4 stands between them, and
// lengths() holds it twice.
TEST(HumLog, ARepeatedLengthIsTheSameHumAndAChangedOneANewHum) {
    HumLog log;
    std::vector<bool> news;
    for (double s : {0.0, 0.0, 0.8, 0.8, 0.8, 1.2, 1.2, 0.4, 0.8})
        news.push_back(log.report(s));
    EXPECT_EQ(news, (std::vector<bool>{false, false, true, false, false, true, false, true, true}));
    EXPECT_EQ(log.lengths(), (std::vector<double>{0.8, 1.2, 0.4, 0.8}));
    EXPECT_EQ(log.total(), 4u);
    EXPECT_EQ(log.hums().back().number, 4u);
}

TEST(HumLog, AfterAZeroTheSameLengthCountsAgain) {
    HumLog log;
    log.report(0.8);
    log.report(0.0);
    EXPECT_TRUE(log.report(0.8));
    // restart() forgets the last length but not the count: 0.8, 0.8 after the zero and 0.8 after
    // the restart make three.
    log.restart();
    EXPECT_TRUE(log.report(0.8)); // a new run of readings
    EXPECT_EQ(log.total(), 3u);
}

TEST(HumLog, TheLengthARunStartsWithIsTheHumBeforeIt) {
    HumLog log;
    log.restartAfter(0.8);
    EXPECT_FALSE(log.report(0.8)); // still the hum from before the run
    EXPECT_TRUE(log.report(1.2));
    // Replaces the remembered 1.2, so the next 1.2 counts again.
    log.restartAfter(0.0); // the device had no hum yet
    EXPECT_TRUE(log.report(1.2));
    EXPECT_EQ(log.total(), 2u);
}

TEST(HumLog, KeepsTheNewestHumsUpToItsCapacity) {
    HumLog log(3);
    for (double s : {0.1, 0.2, 0.3, 0.4, 0.5})
        log.report(s);
    EXPECT_EQ(log.lengths(), (std::vector<double>{0.3, 0.4, 0.5}));
    // Numbers go on when old hums are dropped: with room for three, the oldest one kept is the
    // third.
    EXPECT_EQ(log.hums().front().number, 3u);
    EXPECT_EQ(log.total(), 5u);
    log.clear();
    EXPECT_TRUE(log.hums().empty());
    EXPECT_EQ(log.total(), 0u);
}

TEST(HumLog, ShortIsUpToTheCutoffAsTheLightsHaveIt) {
    EXPECT_TRUE(HumLog::isShort(0.8, 0.8));
    EXPECT_TRUE(HumLog::isShort(0.4, 0.8));
    EXPECT_FALSE(HumLog::isShort(0.84, 0.8));
}

TEST(HumLog, AMeasuredHumIsAlwaysNewAndMarkedAndLeavesTheDevicesAnswersAlone) {
    HumLog log;
    EXPECT_TRUE(log.report(0.8));
    // The same length twice, as the wizard measured it: two hums, where two equal reports are one.
    EXPECT_TRUE(log.addMeasured(0.8));
    EXPECT_TRUE(log.addMeasured(0.8));
    // The device still repeats its last answer: no new hum.
    EXPECT_FALSE(log.report(0.8));
    EXPECT_TRUE(log.report(1.2));
    std::vector<bool> measured;
    for (const HumLog::Hum& h : log.hums())
        measured.push_back(h.measured);
    EXPECT_EQ(measured, (std::vector<bool>{false, true, true, false}));
    EXPECT_EQ(log.lengths(), (std::vector<double>{0.8, 0.8, 0.8, 1.2}));
    EXPECT_EQ(log.total(), 4u);
}

TEST(HumLog, AMeasuredLengthThatIsNoPositiveNumberIsNoHum) {
    HumLog log;
    for (double s : {0.0, -0.3, std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(log.addMeasured(s)) << s;
    EXPECT_TRUE(log.hums().empty());
    EXPECT_EQ(log.total(), 0u);
}
