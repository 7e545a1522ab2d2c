// Live values tell assistive technology of a change at most so often, per control and in all.
#include "AccessibleEventBudget.h"

#include <gtest/gtest.h>

#include <map>

TEST(AccessibleEventBudget, ASourceChangingAtFiftyHertzSendsTwiceASecondWithTheLastChangeSentLate) {
    AccessibleEventBudget budget(0.5, 8);
    std::vector<double> sent;
    for (int i = 0; i < 500; ++i) { // 10 s
        const double now = i * 0.02;
        budget.changed(0, now);
        for (size_t s : budget.due(now)) {
            EXPECT_EQ(s, 0u);
            sent.push_back(now);
        }
    }
    ASSERT_EQ(sent.size(), 20u);
    for (size_t i = 1; i < sent.size(); ++i)
        EXPECT_GE(sent[i] - sent[i - 1], 0.5 - 1e-9);
    // The change of the last pass waits for its turn and is not lost.
    EXPECT_TRUE(budget.pending());
    ASSERT_TRUE(budget.nextDue().has_value());
    EXPECT_NEAR(*budget.nextDue(), sent.back() + 0.5, 1e-9);
    EXPECT_EQ(budget.due(*budget.nextDue()), (std::vector<size_t>{0}));
    EXPECT_FALSE(budget.pending());
    EXPECT_FALSE(budget.nextDue().has_value());
}

TEST(AccessibleEventBudget, ManySourcesTogetherStayWithinTheTotalAndEachGetsItsTurn) {
    AccessibleEventBudget budget(0.5, 8);
    std::vector<double> sent;
    std::map<size_t, int> perSource;
    for (int i = 0; i < 1000; ++i) { // 10 s at 100 Hz, ten sources changing every time
        const double now = i * 0.01;
        for (size_t s = 0; s < 10; ++s)
            budget.changed(s, now);
        for (size_t s : budget.due(now)) {
            sent.push_back(now);
            ++perSource[s];
        }
    }
    // In every window of one second, at most 8.
    for (size_t i = 0; i + 8 < sent.size(); ++i)
        EXPECT_GE(sent[i + 8] - sent[i], 1.0 - 1e-9) << i;
    EXPECT_GE(sent.size(), 75u);
    // Oldest change first: no source starves.
    ASSERT_EQ(perSource.size(), 10u);
    for (auto [source, count] : perSource)
        EXPECT_GE(count, 7) << source;
}

TEST(AccessibleEventBudget, AFirstChangeGoesOutAtOnceAndClearDropsWhatWaits) {
    AccessibleEventBudget budget;
    budget.changed(3, 100.0);
    EXPECT_EQ(budget.due(100.0), (std::vector<size_t>{3}));
    budget.changed(3, 100.1);
    EXPECT_TRUE(budget.due(100.2).empty());
    budget.changed(1, 100.15);
    EXPECT_EQ(budget.takePending(), (std::vector<size_t>{3, 1}));
    EXPECT_FALSE(budget.pending());
    budget.changed(3, 100.3);
    budget.clear();
    EXPECT_FALSE(budget.pending());
    EXPECT_TRUE(budget.due(101.0).empty());
}
