/*
 * Checks how hums played on a fake device show up in its readings and in the hum length it reports
 * afterwards. A test starts the reading stream, cues a timed hum or holds one from start to stop,
 * and follows the readings up to the hum level and back to the resting value. It then stops the
 * stream and asks for the last length, counted in steps of 40 ms. The resting value is set before
 * the fake starts and comes back exactly, so its return marks the end of the cues.
 */
#include "FakeQuorvellane.h"
#include "LineClient.h"

#include <atomic>
#include <bit>
#include <gtest/gtest.h>
#include <thread>

using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

namespace {

constexpr float Base = 0.3f;      // below the default threshold of 0.5
constexpr float Threshold = 0.5f; // the fake's default AP threshold
constexpr int MaxFrames = 2000;   // bounds every loop that waits for a change in the stream

// The reading is the last four bytes of a 12-byte frame, lowest byte first; 0.3f, or 0x3E99999A,
// arrives as 9A 99 99 3E.
float currentOf(const Bytes& frame) {
    EXPECT_EQ(frame.size(), 12u);
    const uint32_t bits = frame[8] | (frame[9] << 8) | (frame[10] << 16) | (static_cast<uint32_t>(frame[11]) << 24);
    return std::bit_cast<float>(bits);
}

// Readings during a hum vary around HumLevel by up to LevelNoise, so they are matched against a
// band, unlike the resting value, which is compared exactly.
bool humReading(float c) {
    return c >= HumCues::HumLevel - HumCues::LevelNoise && c <= HumCues::HumLevel + HumCues::LevelNoise;
}

class FakeHumCue : public ::testing::Test {
protected:
    void SetUp() override {
        fake.setClarity(Base);
        fake.start();
    }

    // Reads stream frames until one whose reading `done` takes; false when none came.
    bool readUntil(LineClient& client, const std::function<bool(float)>& done, int* above = nullptr) {
        for (int i = 0; i < MaxFrames; ++i) {
            const auto frame = client.readFrame();
            if (!frame)
                return false;
            const float c = currentOf(*frame);
            // Counted before the stop test, so the reading that ends the wait is included.
            if (above && c > Threshold)
                ++*above;
            if (done(c))
                return true;
        }
        return false;
    }

    // Stops the stream and asks for the last hum's length, in counts.
    std::optional<uint16_t> lastHum(LineClient& client) {
        // Both commands go out without waiting for answers. Stream frames still on the line come
        // first, so the loop skips everything until a 7-byte 'l' frame, whose first two payload
        // bytes are the count, low byte first.
        client.send(LineClient::command('t', {0}));
        client.send(LineClient::query('l'));
        for (int i = 0; i < MaxFrames; ++i) {
            const auto frame = client.readFrame();
            if (!frame)
                return std::nullopt;
            if ((*frame)[2] == 'l' && frame->size() == 7)
                return static_cast<uint16_t>((*frame)[4] | ((*frame)[5] << 8));
        }
        return std::nullopt;
    }

    FakeQuorvellane fake;
};

} // namespace

TEST_F(FakeHumCue, ACuedHumRaisesTheReadingsAndThenAnswersItsLength) {
    fake.setHumLengths({{3, false}}); // what the device answers before any hum was measured
    LineClient client(fake.linkPath());
    ASSERT_EQ(client.exchange(LineClient::query('l')).value_or(Bytes{}), (Bytes{'r', 'b', 'l', 3, 3, 0, 0}));
    ASSERT_TRUE(client.exchange(LineClient::command('t', {2})));
    fake.humFor(0.4);
    int above = 0;
    // The hum has to be seen first: readings before it are at the resting value too, and would
    // satisfy the second wait at once.
    ASSERT_TRUE(readUntil(client, [](float c) { return humReading(c); }, &above));
    ASSERT_TRUE(readUntil(client, [](float c) { return c == Base; }, &above)); // the mode comes back
    EXPECT_GE(above, 1);
    EXPECT_FALSE(fake.cuesPlaying());
    const auto counts = lastHum(client);
    ASSERT_TRUE(counts);
    EXPECT_NEAR(*counts, 10, 2); // 0.4 s in 40 ms counts
    EXPECT_EQ(fake.measuredHums(), 1u);

    // Setting the list again gives the answer back to it.
    fake.setHumLengths({{4, false}});
    // A missing answer is replaced by seven zero bytes, which gives payloadOf a frame of the right
    // size and still fails the comparison with 4.
    EXPECT_EQ(payloadOf(client.exchange(LineClient::query('l')).value_or(Bytes(7))), (Bytes{4, 0, 0}));
}

TEST_F(FakeHumCue, AHumIsMeasuredAgainstTheThresholdTheDeviceWorksWith) {
    LineClient client(fake.linkPath());
    // A threshold above the hum's level: the hum raises the readings, but the device hears none.
    ASSERT_TRUE(client.exchange(LineClient::command('h', Bytes{0, 0, 0x50, 0x3f, 0, 0, 0x50, 0x3f}))); // 0.8125
    fake.humFor(0.3);
    fake.cue({Cue::Kind::quiet, 0.2});
    ASSERT_TRUE(client.exchange(LineClient::command('t', {2})));
    ASSERT_TRUE(readUntil(client, [](float c) { return humReading(c); }));
    ASSERT_TRUE(readUntil(client, [](float c) { return c == Base; }));
    const auto counts = lastHum(client);
    ASSERT_TRUE(counts);
    // The readings did rise, but 0.8125 was not reached, so no length is reported and no hum is
    // counted.
    EXPECT_EQ(*counts, 0);
    EXPECT_EQ(fake.measuredHums(), 0u);
}

TEST_F(FakeHumCue, AHeldHumLastsFromStartToStop) {
    LineClient client(fake.linkPath());
    ASSERT_TRUE(client.exchange(LineClient::command('t', {2})));
    const auto before = std::chrono::steady_clock::now();
    fake.startHum();
    EXPECT_TRUE(fake.isHumming());
    ASSERT_TRUE(readUntil(client, [](float c) { return humReading(c); }));
    std::this_thread::sleep_for(300ms);
    fake.stopHum();
    // Taken around both calls, this is at least as long as the hum itself and so serves as the
    // upper limit. At 330 ms, the whole-number division gives 8 and the limit is 9 counts.
    const auto held = std::chrono::steady_clock::now() - before;
    EXPECT_FALSE(fake.isHumming());
    ASSERT_TRUE(readUntil(client, [](float c) { return c == Base; }));
    const auto counts = lastHum(client);
    ASSERT_TRUE(counts);
    // The sleep began only after a hum reading had been seen; 300 ms holds 7 whole counts of 40
    // ms.
    EXPECT_GE(*counts, 7); // held at least 0.3 s
    EXPECT_LE(*counts, held / 40ms + 1);
}

TEST_F(FakeHumCue, ASingleReadingDuringAHumIsAHumReading) {
    LineClient client(fake.linkPath());
    fake.startHum();
    // No stream is running here: a bare 't' query gets one reading, and the hum is stopped only
    // after it has arrived.
    const auto answer = client.exchange(LineClient::query('t'));
    fake.stopHum();
    ASSERT_TRUE(answer);
    EXPECT_TRUE(humReading(currentOf(*answer))) << currentOf(*answer);
}

TEST_F(FakeHumCue, QuietClarityStaysBelowAHumUntilOneIsCued) {
    fake.setQuietClarity();
    LineClient client(fake.linkPath());
    ASSERT_TRUE(client.exchange(LineClient::command('t', {2})));
    for (int i = 0; i < 20; ++i) {
        const auto frame = client.readFrame();
        ASSERT_TRUE(frame);
        EXPECT_NEAR(currentOf(*frame), HumCues::QuietLevel, HumCues::LevelNoise);
    }
    fake.humFor(0.2);
    EXPECT_TRUE(readUntil(client, [](float c) { return humReading(c); }));
}

TEST_F(FakeHumCue, HumsStartAndStopFromAnotherThreadWhileTheStreamRuns) {
    fake.setStreamRate(500);
    LineClient client(fake.linkPath());
    ASSERT_TRUE(client.exchange(LineClient::command('t', {2})));
    std::atomic<bool> done{false};
    std::thread presser([&] {
        for (int i = 0; i < 100 && !done.load(); ++i) {
            fake.startHum();
            // Every tenth hold lasts 60 ms, longer than one 40 ms count; the others last 2 ms and
            // make starts and stops follow closely.
            std::this_thread::sleep_for(i % 10 == 0 ? 60ms : 2ms);
            fake.stopHum();
            if (i % 25 == 0)
                fake.cue({Cue::Kind::noise, 0.05});
            std::this_thread::sleep_for(2ms);
        }
        // The cues are cleared before the flag is set, so once the reader leaves its loop on the
        // flag and joins, no cue is left to play.
        fake.clearCues();
        done.store(true);
    });
    int frames = 0;
    while (!done.load() && frames < 100000) {
        const auto frame = client.readFrame();
        ASSERT_TRUE(frame);
        ++frames;
    }
    presser.join();
    EXPECT_GE(fake.measuredHums(), 1u); // the 60 ms holds, at least
    EXPECT_FALSE(fake.cuesPlaying());
    EXPECT_TRUE(readUntil(client, [](float c) { return c == Base; }));
}
