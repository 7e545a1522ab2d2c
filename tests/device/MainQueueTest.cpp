// The GUI thread's work queue: work posted from another thread runs on the GUI thread, each once and
// in the order posted, also while more keeps coming and when a piece of work drains the queue
// itself; and the queue keeps its room instead of allocating for each post.
#include "MainQueue.h"

#include <gtest/gtest.h>

#include <QThread>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

std::vector<int> upTo(int count) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i)
        out.push_back(i);
    return out;
}

} // namespace

// A thread posts while the GUI thread drains: everything runs on the GUI thread, once, in order.
TEST(MainQueue, WorkFromAnotherThreadRunsOnTheGuiThreadInOrder) {
    MainQueue queue;
    constexpr int count = 20000;
    std::vector<int> ran;
    std::atomic<bool> elsewhere{false};
    std::atomic<bool> posted{false};
    std::thread poster([&] {
        for (int i = 0; i < count; ++i)
            queue.post([&, i] {
                if (QThread::currentThread() != queue.thread())
                    elsewhere.store(true);
                ran.push_back(i);
            });
        posted.store(true);
    });
    while (!posted.load())
        queue.drain();
    poster.join();
    queue.drain();
    EXPECT_FALSE(elsewhere.load());
    EXPECT_EQ(ran, upTo(count));
}

// Work that posts more work and then drains the queue itself (as a wait on the GUI thread does):
// what was posted before it runs first, then what it posted, each once.
TEST(MainQueue, ANestedDrainKeepsTheOrder) {
    MainQueue queue;
    std::vector<char> ran;
    queue.post([&] {
        ran.push_back('A');
        queue.post([&] { ran.push_back('C'); });
        queue.drain();
        ran.push_back('a');
    });
    queue.post([&] { ran.push_back('B'); });
    queue.drain();
    queue.drain();
    EXPECT_EQ(ran, (std::vector<char>{'A', 'B', 'C', 'a'}));
}

// Posts one by one, each run before the next comes (the clarity readings' pattern): after the
// first, no post needs more room.
TEST(MainQueue, KeepsItsRoomWhilePostsComeOneByOne) {
    MainQueue queue;
    int ran = 0;
    queue.post([&] { ++ran; });
    queue.post([&] { ++ran; });
    queue.drain();
    const size_t room = queue.room();
    EXPECT_GE(room, 2u);
    for (int i = 0; i < 10000; ++i) {
        queue.post([&] { ++ran; });
        if (i % 3 == 0)
            queue.post([&] { ++ran; });
        queue.drain();
        ASSERT_EQ(queue.room(), room) << "post " << i;
    }
    EXPECT_EQ(ran, 2 + 10000 + 3334);
}

// Work keeps coming while the GUI thread runs it, so the queue is never empty: its room stays that
// of the few posts waiting at a time, not of all the posts run; a burst's room is given back once
// it has run.
TEST(MainQueue, RoomStaysBoundedWhileTheQueueNeverEmpties) {
    MainQueue queue;
    constexpr int total = 50000; // posts in all, the first ten before the drain
    int posted = 0;
    std::vector<int> ran;
    size_t mostRoom = 0;
    std::function<void()> next;
    next = [&] {
        ran.push_back(static_cast<int>(ran.size()));
        mostRoom = std::max(mostRoom, queue.room());
        if (posted < total) {
            ++posted;
            queue.post(next);
        }
    };
    for (int i = 0; i < 10; ++i, ++posted)
        queue.post(next);
    queue.drain();
    EXPECT_EQ(ran, upTo(total));
    EXPECT_LE(mostRoom, 1024u) << "the queue grew with the posts that had run";

    for (int i = 0; i < 5000; ++i)
        queue.post([] {});
    EXPECT_GE(queue.room(), 5000u);
    queue.drain();
    EXPECT_LE(queue.room(), 1024u);
}
