// The chart's window, the recording and the peak-hold mark.
#include "ClarityHistory.h"

#include <gtest/gtest.h>

TEST(ClarityHistory, TheWindowKeepsTheLastSecondsAndTheRecordingMore) {
    ClarityHistory h(10.0, 30.0);
    for (int i = 0; i <= 2000; ++i) // 40 s at 50 Hz
        h.add(i * 0.02, (i % 100) / 10.0);
    EXPECT_NEAR(h.windowSpan(), 10.0, 1e-9);
    EXPECT_NEAR(h.recordingSpan(), 30.0, 1e-9);
    EXPECT_NEAR(h.window().front().time, 30.0, 1e-9);
    EXPECT_EQ(h.window().size(), 501u);
    EXPECT_NEAR(h.newest()->time, 40.0, 1e-9);
}

TEST(ClarityHistory, PeakIsTheHighestReadingOfTheWindowOnly) {
    ClarityHistory h(1.0, 10.0);
    h.add(0.0, 9.0);
    h.add(0.5, 3.0);
    h.add(0.8, 4.0);
    h.add(0.9, 4.0);
    EXPECT_DOUBLE_EQ(h.peak()->value, 9.0);
    h.add(1.6, 2.0); // the 9 at 0.0 and the 3 at 0.5 leave the window
    EXPECT_DOUBLE_EQ(h.peak()->value, 4.0);
    EXPECT_DOUBLE_EQ(h.peak()->time, 0.8); // the first of equal maxima
    EXPECT_EQ(h.countAtOrAbove(4.0), 2u);
    EXPECT_EQ(h.recording().size(), 5u);
}

TEST(ClarityHistory, AReadingOutOfOrderIsTakenAtTheNewestTime) {
    ClarityHistory h;
    h.add(5.0, 1.0);
    h.add(4.0, 2.0);
    EXPECT_DOUBLE_EQ(h.window().back().time, 5.0);
    EXPECT_DOUBLE_EQ(h.windowSpan(), 0.0);
    h.clear();
    EXPECT_TRUE(h.empty());
    EXPECT_FALSE(h.peak().has_value());
    EXPECT_TRUE(h.recording().empty());
}
