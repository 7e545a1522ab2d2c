// Waiting for input: a read that comes back empty at once (VTIME 0) must not keep a core busy.
#include "PtyPair.h"
#include "ReadCounter.h"
#include "SerialPort.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include <sys/ioctl.h>

namespace {

using Bytes = std::vector<uint8_t>;

TEST(SerialPortWait, AQuietLineWithoutVtimeIsWaitedOnNotSpunOn) {
    // Each read below ends only when the line brings something, which it does after a pause; a
    // loop around read(2) alone would call it many thousands of times meanwhile.
    const struct {
        const char* name;
        std::function<void(SerialPort&)> read;
    } reads[] = {
        {"readData",
         [](SerialPort& p) {
             EXPECT_EQ(p.readData(2), (Bytes{'o', 'k'}));
         }},
        {"readString", [](SerialPort& p) { EXPECT_EQ(p.readString(2), "ok"); }},
        {"readByte", [](SerialPort& p) { EXPECT_EQ(p.readByte(), 'o'); }},
        {"readLine", [](SerialPort& p) { EXPECT_EQ(p.readLine(), "ok"); }},
        {"readDataBefore",
         [](SerialPort& p) {
             EXPECT_EQ(p.readDataBefore(2, std::chrono::steady_clock::now() + std::chrono::seconds(30)),
                       (Bytes{'o', 'k'}));
         }},
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(r.name);
        PtyPair pty;
        SerialPort port(pty.slavePath());
        port.openPort();
        // VMIN 0 and VTIME 0: read(2) returns at once, with nothing when nothing waits. A timeout
        // of 0 also means readData has no deadline of its own.
        port.setSettings(BaudRate::baud115200, BaudRate::baud115200, 0, 0);
        ASSERT_EQ(port.timeout(), 0);
        std::thread device([&pty] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            pty.send(std::string("ok\n"));
        });
        const ReadCounter counter(*port.fileDescriptor());
        r.read(port);
        device.join();
        EXPECT_LE(counter.calls(), 10);
        EXPECT_GE(counter.calls(), 1);
    }
}

TEST(SerialPortWait, ReadDataBeforeEndsAtItsDeadlineWithWhatCame) {
    PtyPair pty;
    SerialPort port(pty.slavePath());
    port.openPort();
    port.setSettings(BaudRate::baud115200, BaudRate::baud115200, 0, 2);
    pty.send(Bytes{1, 2, 3});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    EXPECT_EQ(port.readDataBefore(5, deadline), (Bytes{1, 2, 3}));
    EXPECT_GE(std::chrono::steady_clock::now(), deadline);
    // A deadline already passed reads nothing, and what waits stays for the next read.
    pty.send(Bytes{4});
    EXPECT_TRUE(port.readDataBefore(1, std::chrono::steady_clock::now()).empty());
    EXPECT_EQ(port.readDataBefore(1, std::chrono::steady_clock::now() + std::chrono::seconds(5)), (Bytes{4}));
    EXPECT_TRUE(port.readDataBefore(0, std::chrono::steady_clock::now() + std::chrono::seconds(5)).empty());
}

TEST(SerialPortWait, DiscardPendingInputDropsOnlyWhatHadArrived) {
    PtyPair pty;
    SerialPort port(pty.slavePath());
    port.discardPendingInput(); // closed: nothing happens
    port.openPort();
    port.setSettings(BaudRate::baud115200, BaudRate::baud115200, 0, 2);
    pty.send(std::string("stale bytes"));
    // The bytes are on their way into the port's input until the line says they are there.
    int waiting = 0;
    for (int i = 0; i < 200 && waiting < 11; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(::ioctl(*port.fileDescriptor(), FIONREAD, &waiting), 0);
    }
    ASSERT_EQ(waiting, 11);
    port.discardPendingInput();
    ASSERT_EQ(::ioctl(*port.fileDescriptor(), FIONREAD, &waiting), 0);
    EXPECT_EQ(waiting, 0);
    pty.send(std::string("new"));
    EXPECT_EQ(port.readData(3), (Bytes{'n', 'e', 'w'}));
    // What the port sends is not touched.
    EXPECT_EQ(port.writeData({7}), 1);
    port.discardPendingInput();
    EXPECT_EQ(pty.receive(1), (Bytes{7}));

    SerialPort failed("/nonexistent-qv-node");
    EXPECT_THROW(failed.openPort(), PortError);
    failed.discardPendingInput(); // the -1 of a failed open: nothing happens
}

} // namespace
