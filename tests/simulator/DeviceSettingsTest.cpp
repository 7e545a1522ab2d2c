/*
 * Tests three building blocks of the simulated device without running the device itself: the
 * settings record with its byte layouts, the splitter that cuts incoming bytes into frames, and
 * the writer that sends queued frames on time. The splitter and the writer are handed the current
 * time as an argument, so the tests move time forward by adding to one starting point and never
 * sleep. Writer output goes through a real pipe, because its behaviour on a full line depends on
 * the file descriptor.
 */
#include "DeviceSettings.h"
#include "FrameSplitter.h"
#include "LineWriter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using Bytes = std::vector<uint8_t>;

namespace {

// One payload of a setting type. The name only labels failures. The refusal test reuses the
// struct, and there the expected field holds the input handed to apply() instead of a result.
struct EncodeCase {
    const char* name;
    uint8_t type;
    Bytes expected;
};

// The device's out-of-the-box settings, byte by byte: Gazell, USB, short and long hums with a
// cutoff of 37 counts (1.48 s), both thresholds 0.5 (0x3F000000), Space for a short hum, F1 for a
// long one, both relay halves fixed and normally open.
const EncodeCase DefaultEncodings[] = {
    {"protocol", 'x', {0}},
    {"output", 'p', {0}},
    {"humDuration", 'd', {3, 0, 0, 37, 0, 37, 0, 255, 255, 4, 0}},
    {"thresholds", 'h', {0, 0, 0, 0x3F, 0, 0, 0, 0x3F}},
    {"keyboard", 'k', {0x00, 0x2C, 0x00, 0x00, 0x00, 0x3A, 0x00, 0x00}},
    {"relay", 'y', {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}},
};

} // namespace

TEST(DeviceSettings, DefaultsEncodeInTheDeviceLayouts) {
    const DeviceSettings settings;
    for (const auto& c : DefaultEncodings) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(DeviceSettings::isSetting(c.type));
        EXPECT_EQ(settings.encode(c.type), c.expected);
    }
}

TEST(DeviceSettings, NonSettingTypesEncodeNothingAndRefuseCommands) {
    DeviceSettings settings;
    const uint8_t one = 1;
    for (uint8_t type : {uint8_t('v'), uint8_t('s'), uint8_t('t'), uint8_t('l'), uint8_t('w'), uint8_t(0)}) {
        SCOPED_TRACE(type);
        EXPECT_FALSE(DeviceSettings::isSetting(type));
        EXPECT_TRUE(settings.encode(type).empty());
        EXPECT_FALSE(settings.apply(type, &one, 1));
    }
    // Compared once after the loop: a refused command of one of these types must not have touched
    // the settings on the way.
    EXPECT_EQ(settings, DeviceSettings{});
}

TEST(DeviceSettings, HumDurationPayloadDecodesLittleEndian) {
    DeviceSettings settings;
    // Mode 2, min_short 300 (44 1), max_short 25, min_long 25, max_long 65535, hold 4 / 7.
    const Bytes payload{2, 44, 1, 25, 0, 25, 0, 255, 255, 4, 7};
    ASSERT_TRUE(settings.apply('d', payload.data(), payload.size()));
    EXPECT_EQ(settings.hum.detect_mode, 2);
    EXPECT_EQ(settings.hum.min_short, 300);
    EXPECT_EQ(settings.hum.max_short, 25);
    EXPECT_EQ(settings.hum.min_long, 25);
    EXPECT_EQ(settings.hum.max_long, 65535);
    EXPECT_EQ(settings.hum.hold_on, 4);
    EXPECT_EQ(settings.hum.hold_off, 7);
    // Encoding must give back the same bytes, so a field that is read and written in the wrong
    // place or byte order, in a way the checks above miss, has to be wrong in both directions to
    // go unnoticed.
    EXPECT_EQ(settings.encode('d'), payload);
}

TEST(DeviceSettings, ThresholdsAreRawLittleEndianSingles) {
    DeviceSettings settings;
    // As a little-endian word the first four bytes are 0x3F800000, the single 1.0. They belong to
    // apThreshold, the last four to siThreshold. The bits are taken over as they are, so exact
    // comparison holds.
    const Bytes payload{0, 0, 128, 63, 0, 0, 0, 63}; // 1.0 and 0.5
    ASSERT_TRUE(settings.apply('h', payload.data(), payload.size()));
    EXPECT_EQ(settings.apThreshold, 1.0f);
    EXPECT_EQ(settings.siThreshold, 0.5f);
    EXPECT_EQ(settings.encode('h'), payload);
}

TEST(DeviceSettings, EveryCommandPayloadIsEchoedBackUnchanged) {
    // Each payload differs from the defaults, which the last check in the loop relies on. The
    // thresholds are 0.2 and 0.6, which no float holds exactly, so passing them through rounded
    // text could change bytes. In the relay payload, 232, 3 is 232 + 3 * 256 = 1000.
    const EncodeCase commands[] = {
        {"protocol", 'x', {1}},
        {"output", 'p', {1}},
        {"humDuration", 'd', {0, 0, 0, 12, 0, 12, 0, 255, 255, 2, 0}},
        {"thresholds", 'h', {0xCD, 0xCC, 0x4C, 0x3E, 0x9A, 0x99, 0x19, 0x3F}},
        {"keyboard", 'k', {0x02, 0x35, 0x80, 0x1F, 0x00, 0x45, 0x00, 0x00}},
        {"relay", 'y', {1, 0, 10, 0, 232, 3, 0, 1, 10, 0, 232, 3}},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.name);
        // Fresh settings for each command, so a change made by an earlier one cannot satisfy the
        // comparison with the defaults.
        DeviceSettings settings;
        ASSERT_TRUE(settings.apply(c.type, c.expected.data(), c.expected.size()));
        EXPECT_EQ(settings.encode(c.type), c.expected);
        EXPECT_NE(settings, DeviceSettings{});
    }
}

TEST(DeviceSettings, RefusesWrongLengthsAndValuesOutOfRange) {
    // Each entry breaks one rule: a wrong length with harmless values, such as two zero bytes for
    // the protocol, or the right length with a value out of range, such as mode 4 in a full
    // 11-byte hum payload.
    const EncodeCase refused[] = {
        {"protocol 2", 'x', {2}},
        {"protocol two bytes", 'x', {0, 0}},
        {"output 2", 'p', {2}},
        {"mode 4", 'd', {4, 0, 0, 25, 0, 25, 0, 255, 255, 4, 0}},
        {"hum 10 bytes", 'd', {3, 0, 0, 25, 0, 25, 0, 255, 255, 4}},
        {"thresholds 7 bytes", 'h', {0, 0, 0, 0, 0, 0, 0}},
        {"keyboard 9 bytes", 'k', {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"relay 11 bytes", 'y', {1, 0, 10, 0, 232, 3, 0, 1, 10, 0, 232}},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        DeviceSettings settings;
        EXPECT_FALSE(settings.apply(c.type, c.expected.data(), c.expected.size()));
        // A refusal must leave everything as it was. The hum payloads carry 25 where the default
        // is 37, so fields stored before the refusal would show here.
        EXPECT_EQ(settings, DeviceSettings{});
    }
}

// --- FrameSplitter ---------------------------------------------------------------------------

TEST(FrameSplitter, CutsFramesByTheirLengthByteAcrossChunks) {
    FrameSplitter splitter;
    const auto t = FrameSplitter::Clock::now();
    // A frame is a four-byte header, whose last byte gives the payload length, plus that payload.
    // The 12 bytes here hold frames of 4 and 5 bytes, and the remaining 3 stop just before a
    // length byte.
    const Bytes stream{'c', 'b', 'v', 0, 'c', 'b', 't', 1, 2, 'c', 'b', 'x'};
    auto frames = splitter.feed(stream.data(), stream.size(), t);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], (Bytes{'c', 'b', 'v', 0}));
    EXPECT_EQ(frames[1], (Bytes{'c', 'b', 't', 1, 2}));
    EXPECT_EQ(splitter.partial(), (Bytes{'c', 'b', 'x'}));

    // The first 1 completes the waiting header as its length byte; the second is the payload.
    const Bytes rest{1, 1};
    frames = splitter.feed(rest.data(), rest.size(), t);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], (Bytes{'c', 'b', 'x', 1, 1}));
    EXPECT_TRUE(splitter.partial().empty());
    EXPECT_TRUE(splitter.dropped().empty());
}

TEST(FrameSplitter, DropsNoiseUntilAHeaderCanStart) {
    FrameSplitter splitter;
    const auto t = FrameSplitter::Clock::now();
    // Noise, then a 'c' not followed by 'b', then a frame of kind 'r' and one of kind 'e'.
    const Bytes stream{'x', 0xFF, 0, 'c', 'q', 'r', 'b', 's', 1, 5, 'e', 'b', 'd', 0};
    // A 'c' may begin a header, so it can be judged only once the next byte is known. When 'q'
    // follows, both count as noise and are reported in order of arrival.
    const auto frames = splitter.feed(stream.data(), stream.size(), t);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], (Bytes{'r', 'b', 's', 1, 5}));
    EXPECT_EQ(frames[1], (Bytes{'e', 'b', 'd', 0}));
    EXPECT_EQ(splitter.dropped(), (Bytes{'x', 0xFF, 0, 'c', 'q'}));
}

TEST(FrameSplitter, StalePartialFrameIsDroppedBeforeNewBytes) {
    FrameSplitter splitter;
    const auto t = FrameSplitter::Clock::now();
    // The header announces 11 payload bytes but only one has arrived, so the frame stays open.
    const Bytes head{'c', 'b', 'd', 11, 3};
    EXPECT_TRUE(splitter.feed(head.data(), head.size(), t).empty());
    EXPECT_EQ(splitter.partial(), head);

    // Within the gap the frame goes on; after it, the old bytes are given up.
    const Bytes more{0};
    EXPECT_TRUE(splitter.feed(more.data(), more.size(), t + FrameSplitter::StaleGap / 2).empty());
    const Bytes next{'c', 'b', 'v', 0};
    // More than a whole gap after the last bytes, which came at t + StaleGap / 2. Without the time
    // limit, the next four bytes would be swallowed as payload of the open 'd' frame, which still
    // lacks nine.
    const auto late =
        t + FrameSplitter::StaleGap / 2 + FrameSplitter::StaleGap + std::chrono::milliseconds(1);
    const auto frames = splitter.feed(next.data(), next.size(), late);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], next);
    EXPECT_EQ(splitter.dropped(), (Bytes{'c', 'b', 'd', 11, 3, 0}));
}

// --- LineWriter ------------------------------------------------------------------------------

namespace {
// Stands in for the serial line. Both ends are non-blocking: a full pipe makes a write return
// instead of hanging the test, and an empty one lets drain() finish.
struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() {
        EXPECT_EQ(::pipe(fds), 0);
        fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
        fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    }
    ~Pipe() {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    Bytes drain() const {
        Bytes out;
        uint8_t buf[4096];
        ssize_t n;
        // On an empty pipe read() returns -1, since the write end is still open; that ends the
        // loop with whatever has been collected.
        while ((n = ::read(fds[0], buf, sizeof buf)) > 0)
            out.insert(out.end(), buf, buf + n);
        return out;
    }
};
} // namespace

TEST(LineWriter, HoldsFramesUntilDueAndKeepsTheirOrder) {
    Pipe pipe;
    LineWriter writer;
    const auto t = LineWriter::Clock::now();
    writer.push({1, 2}, t + std::chrono::milliseconds(50), false);
    writer.push({3}, t, false); // due earlier, but queued behind the first
    bool wantWritable = true;
    // pump() returns the time at which it next has something to do. The flag starts as true to
    // show that pump() clears it: the writer waits for the clock here, not for room on the line.
    EXPECT_EQ(writer.pump(pipe.fds[1], t, wantWritable), t + std::chrono::milliseconds(50));
    EXPECT_FALSE(wantWritable);
    EXPECT_TRUE(pipe.drain().empty());

    EXPECT_EQ(writer.pump(pipe.fds[1], t + std::chrono::milliseconds(50), wantWritable),
              LineWriter::Clock::time_point::max());
    EXPECT_EQ(pipe.drain(), (Bytes{1, 2, 3}));
    EXPECT_TRUE(writer.empty());
}

TEST(LineWriter, PacingSendsOneBytePerByteTime) {
    Pipe pipe;
    LineWriter writer;
    const auto byteTime = std::chrono::microseconds(100);
    writer.setByteTime(byteTime);
    const auto t = LineWriter::Clock::now();
    // Forty bytes, so the three pumps below must deliver 1 + 10 + 29.
    writer.push(Bytes(40, 7), t, false);
    bool wantWritable = false;
    // After an idle line the first byte goes at once, the next one a byte time later.
    EXPECT_EQ(writer.pump(pipe.fds[1], t, wantWritable), t + byteTime);
    EXPECT_EQ(pipe.drain().size(), 1u);
    // One millisecond later ten more byte slots have begun (at 100, 200, ... 1000 µs).
    writer.pump(pipe.fds[1], t + std::chrono::milliseconds(1), wantWritable);
    EXPECT_EQ(pipe.drain().size(), 10u);
    // The slots from 1100 to 3900 µs cover the 29 bytes left. Slots beyond the end of the frame
    // send nothing.
    writer.pump(pipe.fds[1], t + std::chrono::milliseconds(4), wantWritable);
    EXPECT_EQ(pipe.drain().size(), 29u);
    EXPECT_TRUE(writer.empty());
}

TEST(LineWriter, FullLineAsksForWritabilityAndResumesMidFrame) {
    Pipe pipe;
    LineWriter writer;
    const auto t = LineWriter::Clock::now();
    // Larger than the usual 64 KiB pipe buffer on Linux, so one pump cannot finish the frame.
    // Neighbouring bytes differ, so resuming one byte off would show in the final comparison.
    Bytes big(200000);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<uint8_t>(i * 7);
    writer.push(big, t, false);
    bool wantWritable = false;
    writer.pump(pipe.fds[1], t, wantWritable);
    EXPECT_TRUE(wantWritable);
    EXPECT_FALSE(writer.empty());
    Bytes got;
    // Each round makes room before it pumps again. The limit of 100 rounds turns a writer that
    // makes no progress into a failed test instead of an endless loop.
    for (int i = 0; i < 100 && !writer.empty(); ++i) {
        const Bytes chunk = pipe.drain();
        got.insert(got.end(), chunk.begin(), chunk.end());
        writer.pump(pipe.fds[1], t, wantWritable);
    }
    // The pump that empties the writer leaves its last bytes in the pipe, so one more drain is
    // needed.
    const Bytes chunk = pipe.drain();
    got.insert(got.end(), chunk.begin(), chunk.end());
    EXPECT_EQ(got, big);
}

TEST(LineWriter, DropsOnlyStreamFramesNotYetStarted) {
    Pipe pipe;
    LineWriter writer;
    const auto t = LineWriter::Clock::now();
    // The last argument marks a frame as stream data. The ordinary 'a' sits between two stream
    // frames to show that dropping picks out its victims and leaves the rest queued.
    writer.push({'s', 1}, t, true);
    writer.push({'a'}, t + std::chrono::seconds(1), false);
    writer.push({'s', 2}, t + std::chrono::seconds(1), true);
    EXPECT_TRUE(writer.hasPendingStream());
    bool wantWritable = false;
    writer.pump(pipe.fds[1], t, wantWritable); // the first stream frame goes out
    writer.dropUnsentStream();
    EXPECT_FALSE(writer.hasPendingStream());
    // By now both later frames would be due; only 'a' may still come out.
    writer.pump(pipe.fds[1], t + std::chrono::seconds(1), wantWritable);
    EXPECT_EQ(pipe.drain(), (Bytes{'s', 1, 'a'}));
}
