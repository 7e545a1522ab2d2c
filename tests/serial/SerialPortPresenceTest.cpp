// Noticing that the device has gone: the node removed (link count 0) or the line hung up.
#include "PtyPair.h"
#include "ReadCounter.h"
#include "SerialPort.h"
#include "SerialTestSupport.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>

#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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

// A terminal reached through a name of our own, which can be removed (a pty slave's own node
// cannot) and which stays when the line hangs up: in a child process with a new session whose
// controlling terminal is a fresh pty, a node made with mknod with the numbers of /dev/tty (5 0)
// opens that terminal. check gets the pty and the node's path and returns what went wrong. Needs
// root for mknod; no value when that cannot be had.
std::optional<std::string> withOwnNameForATerminal(const std::string& node,
                                                   const std::function<std::string(PtyPair&)>& check) {
    if (::geteuid() != 0)
        return std::nullopt;
    return runInChild([&]() -> std::string {
        // The hang-up below would send the session leader SIGHUP.
        ::signal(SIGHUP, SIG_IGN);
        if (::setsid() < 0)
            return "setsid failed";
        PtyPair pty;
        // Opened without O_NOCTTY by a session leader without a terminal: it becomes the terminal.
        const int controlling = ::open(pty.slavePath().c_str(), O_RDWR);
        if (controlling < 0)
            return "cannot open the slave";
        if (::mknod(node.c_str(), S_IFCHR | 0600, makedev(5, 0)) != 0)
            return "mknod failed: " + std::to_string(errno);
        const std::string problem = check(pty);
        ::close(controlling);
        return problem;
    });
}

TEST(SerialPortPresence, RemovedNodeHasNoLinksLeft) {
    TempDir dir("serial");
    const std::string node = dir.file("ttyACM0");
    const std::optional<std::string> problem =
        withOwnNameForATerminal(node, [&](PtyPair& pty) -> std::string {
            SerialPort port(node);
            port.openPort();
            port.setSettings(BaudRate::baud115200, BaudRate::baud115200, 0, 2);
            if (port.writeData({'o', 'k'}) != 2 || pty.receive(2) != std::vector<uint8_t>{'o', 'k'})
                return "the node does not lead to the terminal";
            if (::unlink(node.c_str()) != 0)
                return "unlink failed";
            const auto start = std::chrono::steady_clock::now();
            try {
                (void)port.readData(4);
                return "the read did not throw";
            } catch (PortError e) {
                if (e != PortError::deviceNotConnected)
                    return "wrong error " + std::to_string(static_cast<int>(e));
            }
            if (secondsSince(start) >= 1.0)
                return "noticed only after " + std::to_string(secondsSince(start)) + " s";
            return "";
        });
    if (!problem)
        GTEST_SKIP() << "mknod needs root";
    EXPECT_EQ(*problem, "");
}

TEST(SerialPortPresence, ALinkToTheNodeIsNotTheNodeItself) {
    // Removing a symbolic link leaves the node and its link count alone: the device is still there.
    TempDir dir("serial");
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
    // When the line hangs up, our own name of the terminal stays with its link count of 1, and
    // reads come back empty at once: only the hang-up check can tell this from a quiet line.
    TempDir dir("serial");
    const std::string node = dir.file("ttyACM0");
    const std::optional<std::string> problem =
        withOwnNameForATerminal(node, [&](PtyPair& pty) -> std::string {
            SerialPort port(node);
            port.openPort(true, false);
            port.setSettings(BaudRate::baud115200, BaudRate::baud115200, 0,
                             2); // a deadline, should the check miss
            pty.send(std::string("xy"));
            if (port.readData(2) != std::vector<uint8_t>{'x', 'y'})
                return "the node does not lead to the terminal";
            pty.closeMaster();
            struct stat status {};
            if (::stat(node.c_str(), &status) != 0 || status.st_nlink != 1)
                return "the node did not stay";
            const auto start = std::chrono::steady_clock::now();
            try {
                (void)port.readData(2);
                return "the read did not throw";
            } catch (PortError e) {
                if (e != PortError::deviceNotConnected)
                    return "wrong error " + std::to_string(static_cast<int>(e));
            }
            if (secondsSince(start) >= 1.0)
                return "noticed only after " + std::to_string(secondsSince(start)) + " s";
            return "";
        });
    if (!problem)
        GTEST_SKIP() << "mknod needs root";
    EXPECT_EQ(*problem, "");
}

// What becomes of a line opened through a name of its own (a link, as /dev/serial/by-id/ gives),
// and whether the line counts as dead after it.
struct LineFate {
    const char* what;
    // Done to the pair and the name after the open; a second pair stands for a dongle plugged in
    // again, which gets a new node.
    std::function<void(PtyPair& pty, PtyPair& other, const std::string& name)> happen;
    bool dead;
};

void PrintTo(const LineFate& c, std::ostream* os) {
    *os << c.what;
}

class LineIsDead : public testing::TestWithParam<LineFate> {};

TEST_P(LineIsDead, IsToldWithoutReadingOrWriting) {
    TempDir dir("serial");
    PtyPair pty;
    PtyPair other;
    const std::string name = dir.file("ttyACM-dongle");
    ASSERT_EQ(::symlink(pty.slavePath().c_str(), name.c_str()), 0);
    SerialPort port(name);
    port.openPort();
    port.configureForDongle();
    pty.send(std::string("abc")); // input waiting, which the check must leave where it is
    GetParam().happen(pty, other, name);
    {
        const ReadCounter reads(*port.fileDescriptor());
        EXPECT_EQ(port.lineIsDead(), GetParam().dead);
        EXPECT_EQ(port.lineIsDead(), GetParam().dead); // asking again changes nothing
        EXPECT_EQ(reads.calls(), 0);
    }
    if (!GetParam().dead) {
        EXPECT_EQ(port.readData(3), (std::vector<uint8_t>{'a', 'b', 'c'}));
        EXPECT_TRUE(pty.receive(1, 50).empty()); // nothing was written
    }
    EXPECT_TRUE(port.isOpen()); // the check closes nothing
}

const LineFate lineFates[] = {
    {"nothing happened", [](PtyPair&, PtyPair&, const std::string&) {}, false},
    {"the line hung up", [](PtyPair& pty, PtyPair&, const std::string&) { pty.closeMaster(); }, true},
    {"pulled out and plugged in again under the same name",
     [](PtyPair& pty, PtyPair& other, const std::string& name) {
         pty.closeMaster();
         const std::string fresh = name + ".new";
         ASSERT_EQ(::symlink(other.slavePath().c_str(), fresh.c_str()), 0);
         ASSERT_EQ(::rename(fresh.c_str(), name.c_str()), 0);
     },
     true},
    // The same name leading to another node although the first never hung up: what is open is
    // no longer what the name means.
    {"the name leads to another node",
     [](PtyPair&, PtyPair& other, const std::string& name) {
         const std::string fresh = name + ".new";
         ASSERT_EQ(::symlink(other.slavePath().c_str(), fresh.c_str()), 0);
         ASSERT_EQ(::rename(fresh.c_str(), name.c_str()), 0);
     },
     true},
    {"the name is gone", [](PtyPair&, PtyPair&, const std::string& name) { ASSERT_EQ(::unlink(name.c_str()), 0); },
     true},
    {"the name leads nowhere",
     [](PtyPair&, PtyPair&, const std::string& name) {
         ASSERT_EQ(::unlink(name.c_str()), 0);
         ASSERT_EQ(::symlink("/nonexistent-qv-node", name.c_str()), 0);
     },
     true},
};

INSTANTIATE_TEST_SUITE_P(SerialPortPresence, LineIsDead, testing::ValuesIn(lineFates));

TEST(SerialPortPresence, APortWithoutALineIsNotADeadLine) {
    SerialPort closed("/nonexistent-qv-node");
    EXPECT_FALSE(closed.lineIsDead());
    try {
        closed.openPort();
    } catch (PortError) {
    }
    ASSERT_EQ(closed.fileDescriptor(), std::optional<int>(-1));
    EXPECT_FALSE(closed.lineIsDead());

    PtyPair pty;
    SerialPort port(pty.slavePath());
    port.openPort();
    EXPECT_FALSE(port.lineIsDead());
    port.closePort();
    pty.closeMaster();
    EXPECT_FALSE(port.lineIsDead());
}

// Another thread may ask while the port's owner reads from it and closes it.
TEST(SerialPortPresence, TheLineMayBeCheckedWhileItsOwnerUsesIt) {
    PtyPair pty;
    SerialPort port(pty.slavePath());
    port.openPort();
    port.setSettings(BaudRate::baud115200, BaudRate::baud115200, 0, 1);
    std::atomic<bool> stop{false};
    std::atomic<int> deadSeen{0};
    std::thread checker([&] {
        while (!stop.load())
            if (port.lineIsDead())
                deadSeen.fetch_add(1);
    });
    for (int i = 0; i < 20; ++i) {
        pty.send(std::string("z"));
        EXPECT_EQ(port.readData(1), std::vector<uint8_t>{'z'});
    }
    port.closePort();
    stop.store(true);
    checker.join();
    EXPECT_EQ(deadSeen.load(), 0);
}

} // namespace
