/*
 * Checks the readings the fake sends for type 't', singly or as a stream, and the hum lengths it
 * gives for type 'l'. Channel 2 starts the stream: the answer carries the first reading, then
 * further frames of the same 12-byte form follow until channel 0. Answers and stream frames share
 * one line and look alike, so a test that stops a stream has to allow for frames already queued
 * ahead of the last answer. The tests at the end compare raw bytes from fresh fakes, to show which
 * bytes a requested cut removes.
 */
#include "FakeQuorvellane.h"
#include "LineClient.h"

#include <bit>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

namespace {

// The fake is already running when a test sets its knobs, so these tests also show that a knob
// reaches a running device. The cut tests do without the fixture, since they need a new fake for
// each run.
class FakeStream : public ::testing::Test {
protected:
    void SetUp() override { fake.start(); }
    FakeQuorvellane fake;
};

// The two floats of a 't' payload, decoded by hand: four bytes each, least significant first.
struct Reading {
    float min;
    float max;
};

// The frame must hold four bytes from `offset` on. The top byte is widened to unsigned before the
// shift, because a value of 0x80 or more moved up by 24 does not fit a signed int. Example: 0, 0,
// 0x40, 0x3F gives 0x3F400000, which is 0.75.
float floatAt(const Bytes& frame, size_t offset) {
    const uint32_t bits = frame[offset] | (frame[offset + 1] << 8) | (frame[offset + 2] << 16) |
                          (static_cast<uint32_t>(frame[offset + 3]) << 24);
    return std::bit_cast<float>(bits);
}

// Checks the header as well as decoding: 'r', 'b', 't' and a length of 8, so 12 bytes in all, with
// the minimum at offset 4 and the maximum at 8. The loop that drains the line calls it for these
// checks alone.
Reading readingOf(const Bytes& frame) {
    EXPECT_EQ(frame.size(), 12u);
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 4), (Bytes{'r', 'b', 't', 8}));
    return {floatAt(frame, 4), floatAt(frame, 8)};
}

} // namespace

TEST_F(FakeStream, ChannelTwoStartsTheStreamAndChannelZeroStopsIt) {
    fake.setClarity(0.75f);
    fake.setStreamRate(100);
    LineClient client(fake.linkPath());
    const auto first = client.exchange(LineClient::command('t', {2}));
    ASSERT_TRUE(first);
    EXPECT_EQ(readingOf(*first).max, 0.75f);
    EXPECT_TRUE(fake.isStreaming());

    for (int i = 0; i < 10; ++i) {
        const auto frame = client.readFrame();
        ASSERT_TRUE(frame);
        const Reading r = readingOf(*frame);
        EXPECT_EQ(r.max, 0.75f);
        // With a constant reading the running minimum never falls below it, so both floats are
        // equal.
        EXPECT_EQ(r.min, 0.75f);
    }
    fake.setClarity(0.5f); // a new reading reaches the running stream
    bool sawNew = false;
    // Frames with the old reading may already be queued, so the new one is allowed up to ten
    // frames to appear.
    for (int i = 0; i < 10 && !sawNew; ++i) {
        const auto frame = client.readFrame();
        ASSERT_TRUE(frame);
        sawNew = readingOf(*frame).max == 0.5f;
    }
    EXPECT_TRUE(sawNew);

    ASSERT_EQ(client.send(LineClient::command('t', {0})), 5);
    // The second frame is the stop command, the first was the start. The wait makes sure the fake
    // has taken it before its state is read.
    ASSERT_TRUE(fake.waitForFrames(2, 2s));
    EXPECT_FALSE(fake.isStreaming());
    // Whatever was already on the line ends with the answer to channel 0; then the line is quiet.
    size_t after = 0;
    // Ends when readFrame finds nothing within the client's read deadline, which is itself the
    // proof that the line went quiet.
    while (auto frame = client.readFrame()) {
        readingOf(*frame);
        ++after;
        // Stops the loop if the stream never ends, as each read would then succeed.
        ASSERT_LT(after, 50u);
    }
    EXPECT_GE(after, 1u);
    const auto streamed = fake.streamedFrames();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(fake.streamedFrames(), streamed);
}

TEST_F(FakeStream, SequenceReadingsCarryTheRunningMinimum) {
    fake.setClaritySequence({0.4f, 0.8f, 0.2f, 0.6f});
    LineClient client(fake.linkPath());
    const auto first = client.exchange(LineClient::command('t', {2}));
    ASSERT_TRUE(first);
    // The answer to the start uses up 0.4, so the stream goes on with 0.8. The minimum falls to
    // 0.2 at the third reading and stays there, also when the sequence wraps: the fifth reading is
    // 0.4 again, with minimum 0.2.
    const Reading expected[] = {{0.4f, 0.8f}, {0.2f, 0.2f}, {0.2f, 0.6f}, {0.2f, 0.4f}};
    EXPECT_EQ(readingOf(*first).max, 0.4f);
    EXPECT_EQ(readingOf(*first).min, 0.4f);
    for (const Reading& e : expected) {
        const auto frame = client.readFrame();
        ASSERT_TRUE(frame);
        const Reading r = readingOf(*frame);
        EXPECT_EQ(r.min, e.min);
        EXPECT_EQ(r.max, e.max);
    }
    EXPECT_TRUE(client.exchange(LineClient::command('t', {0})));
}

TEST_F(FakeStream, GeneratedReadingsStayInsideTheirWave) {
    fake.setStreamRate(200);
    LineClient client(fake.linkPath());
    ASSERT_TRUE(client.exchange(LineClient::command('t', {2})));
    for (int i = 0; i < 20; ++i) {
        const auto frame = client.readFrame();
        ASSERT_TRUE(frame);
        const Reading r = readingOf(*frame);
        // Neither a clarity nor a sequence is set, so the fake makes up its own readings, between
        // 0.15 and 0.85. The small margin allows for float rounding.
        EXPECT_GE(r.max, 0.15f - 1e-6f);
        EXPECT_LE(r.max, 0.85f + 1e-6f);
        EXPECT_LE(r.min, r.max);
    }
    EXPECT_TRUE(client.exchange(LineClient::command('t', {0})));
}

TEST_F(FakeStream, FloodFillsTheLineWithWholeFrames) {
    fake.setFlood(true);
    fake.setClarity(0.3f);
    LineClient client(fake.linkPath());
    ASSERT_TRUE(client.exchange(LineClient::command('t', {2})));
    // 2000 frames are 24000 bytes. A single byte lost on the full line would shift the headers
    // that follow, and readingOf would report it.
    for (int i = 0; i < 2000; ++i) {
        const auto frame = client.readFrame();
        ASSERT_TRUE(frame);
        ASSERT_EQ(readingOf(*frame).max, 0.3f);
    }
    EXPECT_GE(fake.streamedFrames(), 2000u);
    // Sent without reading back: the next frame on the line would be a queued stream frame, not
    // the answer to this command.
    ASSERT_EQ(client.send(LineClient::command('t', {0})), 5);
    ASSERT_TRUE(fake.waitForFrames(2, 2s));
    EXPECT_FALSE(fake.isStreaming());
}

TEST_F(FakeStream, SingleReadingWithoutStreaming) {
    fake.setClarity(0.9f);
    LineClient client(fake.linkPath());
    // The same type without a channel byte asks for one reading and leaves the stream off.
    const auto answer = client.exchange(LineClient::query('t'));
    ASSERT_TRUE(answer);
    EXPECT_EQ(readingOf(*answer).max, 0.9f);
    EXPECT_FALSE(fake.isStreaming());
    EXPECT_FALSE(client.readFrame());
}

TEST_F(FakeStream, RejectedStreamRequestStartsNothing) {
    // The fault replaces the normal answer and also keeps the command from taking effect.
    fake.setFault(QuorvellaneMessageType::MessageTypeAutoTune, FakeFault::ErrorFrame);
    LineClient client(fake.linkPath());
    const auto answer = client.exchange(LineClient::command('t', {2}));
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, (Bytes{'e', 'b', 't', 0}));
    EXPECT_FALSE(fake.isStreaming());
    EXPECT_FALSE(client.readFrame());
}

TEST_F(FakeStream, StreamStopsWithAnUnplug) {
    LineClient client(fake.linkPath());
    ASSERT_TRUE(client.exchange(LineClient::command('t', {2})));
    fake.unplug();
    EXPECT_FALSE(fake.isStreaming());
}

TEST_F(FakeStream, LastHumLengthsCycleOrHoldTheLast) {
    const struct {
        const char* name;
        bool cycle;
        Bytes expected[4];
    } cases[] = {
        // 31 counts (1.24 s) from the AP channel, then 300 = 44 1 from the SI channel.
        {"cycle", true, {{31, 0, 0}, {44, 1, 1}, {31, 0, 0}, {44, 1, 1}}},
        {"hold", false, {{31, 0, 0}, {44, 1, 1}, {44, 1, 1}, {44, 1, 1}}},
    };
    LineClient client(fake.linkPath());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each entry is a count and a flag for the SI channel; on the line this is two count
        // bytes, low byte first, then 0 or 1. When the list runs out, cycling goes back to 31,
        // while holding repeats 300.
        fake.setHumLengths({{31, false}, {300, true}}, c.cycle);
        for (const Bytes& payload : c.expected) {
            const auto answer = client.exchange(LineClient::query('l'));
            ASSERT_TRUE(answer);
            Bytes expected{'r', 'b', 'l', 3};
            expected.insert(expected.end(), payload.begin(), payload.end());
            EXPECT_EQ(*answer, expected);
        }
    }
    // With no lengths to give, the answer keeps its three bytes, all zero.
    fake.setHumLengths({});
    const auto answer = client.exchange(LineClient::query('l'));
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, (Bytes{'r', 'b', 'l', 3, 0, 0, 0}));
}

namespace {

// The first `length` bytes a client sees after starting the stream of a fresh fake with the
// sequence below, with `prepare` applied to the fake first.
Bytes lineAfterStart(size_t length, const std::function<void(FakeQuorvellane&)>& prepare) {
    FakeQuorvellane fake;
    fake.setClaritySequence({0.125f, 0.25f, 0.375f, 0.5f, 0.625f});
    fake.setStreamRate(200);
    // Runs before the start, so that a cut is already pending when the first stream frame is sent.
    prepare(fake);
    fake.start();
    LineClient client(fake.linkPath());
    EXPECT_EQ(client.send(LineClient::command('t', {2})), 5);
    Bytes seen = client.port().readData(static_cast<int>(length));
    // The callers pick a `length` that ends on a frame boundary, so this exchange reads on from a
    // whole header.
    EXPECT_TRUE(client.exchange(LineClient::command('t', {0})));
    return seen;
}

} // namespace

TEST(FakeStreamCut, TheNextStreamFrameLosesTheChosenBytes) {
    // The answer to the start, then two stream frames, as they come without a cut.
    const Bytes whole = lineAfterStart(36, [](FakeQuorvellane&) {});
    ASSERT_EQ(whole.size(), 36u);
    const Bytes answer(whole.begin(), whole.begin() + 12);
    const Bytes first(whole.begin() + 12, whole.begin() + 24);
    const Bytes second(whole.begin() + 24, whole.end());
    ASSERT_EQ(Bytes(first.begin(), first.begin() + 4), (Bytes{'r', 'b', 't', 8}));
    ASSERT_NE(first, second); // each reading differs, so a lost frame cannot pass for the next

    // Both ends of the lost range stop at the frame's 12 bytes: offset 10 with count 5 would reach
    // 15 and loses 10 and 11, while offset 12 loses nothing.
    const struct {
        size_t offset, count;
        size_t lostFrom, lostTo; // the bytes of the first stream frame that must be missing
    } cuts[] = {
        {.offset = 0, .count = 1, .lostFrom = 0, .lostTo = 1},
        {.offset = 0, .count = 11, .lostFrom = 0, .lostTo = 11},
        {.offset = 11, .count = 1, .lostFrom = 11, .lostTo = 12},
        {.offset = 1, .count = 11, .lostFrom = 1, .lostTo = 12},
        {.offset = 4, .count = 4, .lostFrom = 4, .lostTo = 8},
        // Past the frame's end: the next frame keeps its bytes.
        {.offset = 10, .count = 5, .lostFrom = 10, .lostTo = 12},
        // The whole frame is lost.
        {.offset = 0, .count = 12, .lostFrom = 0, .lostTo = 12},
        {.offset = 0, .count = 40, .lostFrom = 0, .lostTo = 12},
        // Nothing to cut.
        {.offset = 12, .count = 3, .lostFrom = 12, .lostTo = 12},
        {.offset = 5, .count = 0, .lostFrom = 5, .lostTo = 5},
    };
    for (const auto& cut : cuts) {
        SCOPED_TRACE("offset " + std::to_string(cut.offset) + ", count " + std::to_string(cut.count));
        Bytes expected = answer; // answers are never cut
        // For offset 4 and count 4 this gives 12 + 4 + 4 + 12 = 32 bytes: the header and the
        // maximum remain, the minimum is missing.
        expected.insert(expected.end(), first.begin(), first.begin() + static_cast<long>(cut.lostFrom));
        expected.insert(expected.end(), first.begin() + static_cast<long>(cut.lostTo), first.end());
        expected.insert(expected.end(), second.begin(), second.end());
        EXPECT_EQ(
            lineAfterStart(expected.size(),
                           [&](FakeQuorvellane& fake) { fake.cutNextStreamFrame(cut.offset, cut.count); }),
            expected);
    }

    // Only the next frame is cut, and a later call replaces a cut still pending.
    Bytes once = answer;
    // Two bytes are missing, as the second call asked; had the cuts added up, nine would be.
    once.insert(once.end(), first.begin() + 2, first.end());
    once.insert(once.end(), second.begin(), second.end());
    EXPECT_EQ(lineAfterStart(once.size(),
                             [](FakeQuorvellane& fake) {
                                 fake.cutNextStreamFrame(0, 7);
                                 fake.cutNextStreamFrame(0, 2);
                             }),
              once);
    // clearFaults takes a pending cut away.
    EXPECT_EQ(lineAfterStart(36,
                             [](FakeQuorvellane& fake) {
                                 fake.cutNextStreamFrame(0, 5);
                                 fake.clearFaults();
                             }),
              whole);
}
