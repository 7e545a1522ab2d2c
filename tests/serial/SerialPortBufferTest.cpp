// Reading frames through the port's input buffer: what waits comes off the line in one read(2),
// frames are handed out from the buffer in order, and the presence of the device is asked only
// when the line brings nothing.
#include "FrameReader.h"
#include "PtyPair.h"
#include "ReadCounter.h"
#include "SerialPort.h"
#include "SerialTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include <sys/ioctl.h>

namespace {

using Bytes = std::vector<uint8_t>;

// A clarity stream frame ('r', 'b', 't', 8 payload bytes) whose payload is n repeated.
Bytes streamFrame(uint8_t n) {
    Bytes frame{'r', 'b', 't', 8};
    frame.insert(frame.end(), 8, n);
    return frame;
}

Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Waits until the line holds count bytes for the port (they travel through the pty a moment).
bool lineHolds(const SerialPort& port, int count) {
    int waiting = 0;
    for (int i = 0; i < 400 && waiting < count; ++i) {
        if (::ioctl(*port.fileDescriptor(), FIONREAD, &waiting) != 0)
            return false;
        if (waiting < count)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return waiting == count;
}

std::optional<Bytes> frameFrom(SerialPort& port) {
    return readFrame([&port](int length) { return port.readData(length); });
}

class SerialPortBuffer : public ::testing::Test {
protected:
    void SetUp() override {
        port.openPort();
        port.configureForDongle();
    }
    PtyPair pty;
    SerialPort port{pty.slavePath()};
};

TEST_F(SerialPortBuffer, FramesThatArriveTogetherComeOffTheLineInOneRead) {
    const Bytes burst = joined({streamFrame(1), {'r', 'b', 's', 0}, streamFrame(2), streamFrame(3)});
    pty.send(burst);
    ASSERT_TRUE(lineHolds(port, static_cast<int>(burst.size())));
    const ReadCounter counter(*port.fileDescriptor());
    EXPECT_EQ(frameFrom(port), streamFrame(1));
    EXPECT_EQ(frameFrom(port), (Bytes{'r', 'b', 's', 0}));
    EXPECT_EQ(frameFrom(port), streamFrame(2));
    EXPECT_EQ(frameFrom(port), streamFrame(3));
    EXPECT_EQ(counter.calls(), 1);
    // The line brought bytes every time: nothing asked whether the device is still there.
    EXPECT_EQ(counter.fstatCalls(), 0);
    EXPECT_EQ(counter.pollCalls(), 0);
}

TEST_F(SerialPortBuffer, AFrameSplitAcrossReadsIsJoined) {
    const Bytes frame = streamFrame(7);
    // Cut in the header, in the payload, and right after the header.
    for (const size_t cut : {size_t{2}, size_t{6}, size_t{4}}) {
        SCOPED_TRACE(cut);
        pty.send(Bytes(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(cut)));
        std::thread device([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            pty.send(Bytes(frame.begin() + static_cast<std::ptrdiff_t>(cut), frame.end()));
        });
        EXPECT_EQ(frameFrom(port), frame);
        device.join();
    }
}

TEST_F(SerialPortBuffer, BytesLeftAfterAFrameAreTheNextReadsFirst) {
    // The second frame arrives with the first, its tail later: nothing of it is lost.
    const Bytes second = streamFrame(2);
    pty.send(joined({streamFrame(1), Bytes(second.begin(), second.begin() + 5)}));
    ASSERT_TRUE(lineHolds(port, 17));
    EXPECT_EQ(frameFrom(port), streamFrame(1));
    pty.send(Bytes(second.begin() + 5, second.end()));
    EXPECT_EQ(frameFrom(port), second);
    // Every kind of read takes the buffer first.
    pty.send(joined({streamFrame(3), {'o', 'k', '\n', 'x', 'y', 'z'}}));
    ASSERT_TRUE(lineHolds(port, 18));
    EXPECT_EQ(frameFrom(port), streamFrame(3));
    EXPECT_EQ(port.readLine(), "ok");
    EXPECT_EQ(port.readByte(), 'x');
    uint8_t rest[4] = {};
    EXPECT_EQ(port.readBytes(rest, 4), 2);
    EXPECT_EQ(Bytes(rest, rest + 2), (Bytes{'y', 'z'}));
}

TEST_F(SerialPortBuffer, DiscardingOrTakingPendingInputIncludesWhatTheBufferHolds) {
    pty.send(joined({streamFrame(1), streamFrame(2)}));
    ASSERT_TRUE(lineHolds(port, 24));
    ASSERT_EQ(frameFrom(port), streamFrame(1));
    port.discardPendingInput();
    pty.send(streamFrame(3));
    EXPECT_EQ(frameFrom(port), streamFrame(3));

    pty.send(joined({streamFrame(4), streamFrame(5)}));
    ASSERT_TRUE(lineHolds(port, 24));
    ASSERT_EQ(frameFrom(port), streamFrame(4));
    pty.send(streamFrame(6));
    ASSERT_TRUE(lineHolds(port, 12));
    EXPECT_EQ(port.takePendingInput(), joined({streamFrame(5), streamFrame(6)}));
    pty.send(streamFrame(7));
    EXPECT_EQ(frameFrom(port), streamFrame(7));

    // Closing drops it too: a port opened again starts with what the line then brings.
    pty.send(joined({streamFrame(8), streamFrame(9)}));
    ASSERT_TRUE(lineHolds(port, 24));
    ASSERT_EQ(frameFrom(port), streamFrame(8));
    port.closePort();
    port.openPort();
    port.configureForDongle();
    port.discardPendingInput();
    pty.send(streamFrame(10));
    EXPECT_EQ(frameFrom(port), streamFrame(10));
}

TEST_F(SerialPortBuffer, AQuietLineIsAskedWhetherTheDeviceIsStillThere) {
    const ReadCounter counter(*port.fileDescriptor());
    EXPECT_TRUE(port.readDataBefore(4, std::chrono::steady_clock::now() + std::chrono::milliseconds(300)).empty());
    EXPECT_GE(counter.calls(), 1);
    EXPECT_GE(counter.fstatCalls(), 1);
}

TEST_F(SerialPortBuffer, AnUnplugWhileFramesStreamIsSeenOnceTheyStop) {
    // The device streams, then the line hangs up: the reader gets every frame sent before and
    // then the error, well before a read's 2 s deadline.
    std::atomic<bool> unplugged{false};
    std::chrono::steady_clock::time_point unpluggedAt;
    std::thread device([&] {
        for (uint8_t i = 0; i < 40; ++i) {
            pty.send(streamFrame(i));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        unpluggedAt = std::chrono::steady_clock::now();
        unplugged.store(true);
        pty.closeMaster();
    });
    std::vector<uint8_t> seen; // the payload byte of each whole frame, in the order read
    std::optional<PortError> error;
    try {
        for (;;) {
            const Bytes header = port.readData(4);
            if (header.size() != 4)
                continue;
            const Bytes payload = port.readData(header[3]);
            if (payload.size() == header[3])
                seen.push_back(payload[0]);
        }
    } catch (PortError e) {
        error = e;
    }
    const auto seenAt = std::chrono::steady_clock::now();
    device.join();
    ASSERT_TRUE(unplugged.load());
    EXPECT_EQ(error, PortError::deviceNotConnected);
    EXPECT_LT(std::chrono::duration<double>(seenAt - unpluggedAt).count(), 1.0);
    // What the hang-up left of the stream, if anything, came whole and in order.
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], i);
}

} // namespace
