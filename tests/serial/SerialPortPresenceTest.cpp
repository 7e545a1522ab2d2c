// Noticing that the device has gone: the node removed (link count 0) or the line hung up.
#include "PtyPair.h"
#include "SerialPort.h"
#include "SerialTestSupport.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

PortError readError(const std::function<void()>& read) {
    try {
        read();
    } catch (PortError e) {
        return e;
    }
    ADD_FAILURE() << "the read did not throw";
    return PortError::mustBeOpen;
}

// Every read, including those without a deadline of their own, which would otherwise wait forever.
const std::pair<const char*, std::function<void(SerialPort&)>> reads[] = {
    {"readData", [](SerialPort& p) { (void)p.readData(4); }},
    {"readString", [](SerialPort& p) { (void)p.readString(4); }},
    {"readLine", [](SerialPort& p) { (void)p.readLine(); }},
    {"readUntilChar", [](SerialPort& p) { (void)p.readUntilChar(';'); }},
    {"readByte", [](SerialPort& p) { (void)p.readByte(); }},
    {"readChar", [](SerialPort& p) { (void)p.readChar(); }},
    {"readBytes",
     [](SerialPort& p) {
         uint8_t b[4];
         (void)p.readBytes(b, 4);
     }},
};

TEST(SerialPortPresence, UnpluggedLineFailsEveryReadAtOnce) {
    for (const auto& [name, read] : reads) {
        SCOPED_TRACE(name);
        PtyPair pty;
        SerialPort port(pty.slavePath());
        port.openPort();
        port.setSettings(BaudRate::baud115200, BaudRate::baud115200, 0, 2);
        pty.closeMaster();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(readError([&] { read(port); }), PortError::deviceNotConnected);
        EXPECT_LT(secondsSince(start), 1.0);
        // The port stays open until its owner closes it, and keeps failing the same way.
        EXPECT_TRUE(port.isOpen());
        EXPECT_EQ(readError([&] { (void)port.readData(1); }), PortError::deviceNotConnected);
        EXPECT_EQ(port.writeData({1}), -1); // writes report the hang-up through their count only
        port.closePort();
        EXPECT_EQ(readError([&] { (void)port.readData(1); }), PortError::mustBeOpen);
    }
}

TEST(SerialPortPresence, UnplugDuringAWaitingReadEndsItBeforeTheDeadline) {
    PtyPair pty;
    SerialPort port(pty.slavePath());
    port.openPort();
    port.setSettings(BaudRate::baud115200, BaudRate::baud115200, 0, 2);
    std::thread unplug([&pty] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        pty.closeMaster();
    });
    const auto start = std::chrono::steady_clock::now();
    const PortError error = readError([&] { (void)port.readData(4); });
    const double took = secondsSince(start);
    unplug.join();
    EXPECT_EQ(error, PortError::deviceNotConnected);
    EXPECT_LT(took, 1.0); // not the 2 s deadline
}

TEST(SerialPortPresence, RemovedNodeHasNoLinksLeft) {
    TempDir dir;
    const std::string node = dir.file("ttyACM0");
    ::close(::open(node.c_str(), O_CREAT | O_WRONLY, 0644));
    SerialPort port(node);
    port.openPort();
    port.setSettings(BaudRate::baud115200, BaudRate::baud115200, 0, 2);
    EXPECT_EQ(port.writeData({'o', 'k'}), 2);
    ASSERT_EQ(::unlink(node.c_str()), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(readError([&] { (void)port.readData(4); }), PortError::deviceNotConnected);
    EXPECT_LT(secondsSince(start), 1.0);
}

TEST(SerialPortPresence, ALinkToTheNodeIsNotTheNodeItself) {
    // Removing a symbolic link leaves the node and its link count alone: the device is still there.
    TempDir dir;
    PtyPair pty;
    const std::string link = dir.file("ttyACM-link");
    ASSERT_EQ(::symlink(pty.slavePath().c_str(), link.c_str()), 0);
    SerialPort port(link);
    port.openPort();
    port.setSettings(BaudRate::baud115200, BaudRate::baud115200, 0, 2);
    ASSERT_EQ(::unlink(link.c_str()), 0);
    pty.send(std::string("abcd"));
    EXPECT_EQ(port.readData(4), (std::vector<uint8_t>{'a', 'b', 'c', 'd'}));
}

TEST(SerialPortPresence, HangUpIsSeenEvenWhenTheNodeStays) {
    // A FIFO whose last writer went away reads end of file at once and polls POLLHUP, while its
    // link count stays 1: only the hang-up check can tell this from a quiet line.
    TempDir dir;
    const std::string fifo = dir.file("ttyACMfifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const int writer = ::open(fifo.c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    SerialPort port(fifo);
    port.openPort(true, false);
    port.setSettings(BaudRate::baud115200, BaudRate::baud115200, 0, 2); // a deadline, should the check miss
    ASSERT_EQ(::write(writer, "xy", 2), 2);
    EXPECT_EQ(port.readData(2), (std::vector<uint8_t>{'x', 'y'}));
    ::close(writer);
    struct stat status {};
    ASSERT_EQ(::stat(fifo.c_str(), &status), 0);
    ASSERT_EQ(status.st_nlink, 1u);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(readError([&] { (void)port.readData(2); }), PortError::deviceNotConnected);
    EXPECT_LT(secondsSince(start), 1.0);
}

} // namespace
