// A device left streaming by a program that went away: it goes on streaming, as the real device
// does until it is told channel 0, and the next program must still find it.
#include "DongleDiscovery.h"
#include "FakeQuorvellane.h"
#include "LineClient.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

namespace {

// A client that starts the stream and closes its port without stopping it.
void startStreamAndClose(FakeQuorvellane& fake) {
    LineClient client(fake.linkPath());
    const auto answer = client.exchange(LineClient::command('t', {2}));
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)[2], 't');
}

// A client process that starts the stream and is killed (kill -9) while it holds the port open,
// with the lock and the exclusive mode the program's port takes.
void startStreamAndDie(FakeQuorvellane& fake) {
    SerialPort port(fake.linkPath()); // built here: the child allocates nothing
    const uint8_t start[] = {'c', 'b', 't', 1, 2};
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The parent runs the fake's thread: nothing here may take a lock that thread could hold.
        ::close(ready[0]);
        try {
            port.openPort(true, true);
        } catch (PortError) {
            ::_exit(1);
        }
        port.setSettings(BaudRate::baud115200, BaudRate::baud115200, 0, 2);
        if (port.writeBytes(start, sizeof start) != static_cast<int>(sizeof start))
            ::_exit(1);
        const char done = 1;
        if (::write(ready[1], &done, 1) != 1)
            ::_exit(1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char done = 0;
    const ssize_t got = ::read(ready[0], &done, 1);
    ::close(ready[0]);
    ASSERT_TRUE(fake.waitForFrames(1, 2s));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(got, 1) << "the client could not start the stream";
    ASSERT_TRUE(WIFSIGNALED(status));
}

// Waits until the node is free for a new client, as a real one is once its last opener has gone:
// not in exclusive mode. The fake notices a dead client within one wake-up.
bool waitUntilFree(const std::string& node) {
    for (int i = 0; i < 400; ++i) {
        const int fd = ::open(node.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        int exclusive = 1;
        if (fd >= 0) {
            if (::ioctl(fd, TIOCGEXCL, &exclusive) != 0)
                exclusive = 1;
            ::close(fd);
        }
        if (exclusive == 0)
            return true;
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

// Waits until stream frames pile up unread on the line: `count` more of them queued, or, for a
// flood, until the line takes no more.
void waitForUnreadFrames(const FakeQuorvellane& fake, bool flood) {
    constexpr uint64_t Count = 40;
    const uint64_t from = fake.streamedFrames();
    uint64_t last = from;
    for (int i = 0; i < 200; ++i) {
        std::this_thread::sleep_for(10ms);
        const uint64_t now = fake.streamedFrames();
        if (flood ? now == last && now > from : now >= from + Count)
            return;
        last = now;
    }
    ADD_FAILURE() << "the stream did not go on (" << fake.streamedFrames() - from << " frames)";
}

TEST(FakeLeftStreaming, TheNextProgramFindsTheDeviceByDiscovery) {
    const struct {
        const char* name;
        std::function<void(FakeQuorvellane&)> leave;
        bool flood; // the line is kept full, so the line holds a frame cut in the middle
    } cases[] = {
        {"closed without stopping", startStreamAndClose, false},
        {"killed", startStreamAndDie, false},
        {"closed without stopping, line full", startStreamAndClose, true},
        {"killed, line full", startStreamAndDie, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeQuorvellane fake;
        fake.setClarity(0.75f);
        fake.setStreamRate(1000);
        fake.setFlood(c.flood);
        fake.start();
        c.leave(fake);
        ASSERT_TRUE(fake.isStreaming());
        ASSERT_TRUE(waitUntilFree(fake.slavePath())) << "the client that went away still holds the node";
        waitForUnreadFrames(fake, c.flood);
        EXPECT_TRUE(fake.isStreaming()); // nobody told it channel 0

        const DiscoveryResult listed =
            DongleDiscovery::listDevices(fake.directory(), FakeQuorvellane::defaultPrefix());
        EXPECT_EQ(listed.paths, std::vector<std::string>{fake.linkPath()});
        EXPECT_TRUE(listed.unopenable.empty());
        waitForUnreadFrames(fake, c.flood);
        const DiscoveryResult named = DongleDiscovery::probeOnly({fake.linkPath()});
        EXPECT_EQ(named.paths, std::vector<std::string>{fake.linkPath()});
        EXPECT_TRUE(named.unopenable.empty());
        // The probes asked for the version and left the stream alone.
        EXPECT_TRUE(fake.isStreaming());
        const std::vector<FakeQuorvellane::Frame> received = fake.receivedFrames();
        ASSERT_EQ(received.size(), 3u);
        EXPECT_EQ(received[1], (Bytes{'c', 'b', 'v', 0}));
        EXPECT_EQ(received[2], (Bytes{'c', 'b', 'v', 0}));

        // The program that found it can stop the stream.
        LineClient client(fake.linkPath());
        ASSERT_EQ(client.send(LineClient::command('t', {0})), 5);
        ASSERT_TRUE(fake.waitForFrames(4, 2s));
        EXPECT_FALSE(fake.isStreaming());
    }
}

TEST(FakeLeftStreaming, AClientThatIsStillThereKeepsTheNodeToItself) {
    FakeQuorvellane fake;
    fake.setStreamRate(1000);
    fake.start();
    LineClient holder(fake.linkPath());
    ASSERT_TRUE(holder.exchange(LineClient::command('t', {2})));
    // Many wake-ups of the fake pass while the holder streams.
    const uint64_t from = fake.streamedFrames();
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(holder.readFrame());
    }
    EXPECT_GE(fake.streamedFrames(), from + 40);
    SerialPort other(fake.linkPath());
    EXPECT_THROW(other.openPort(), PortError);
    EXPECT_EQ(other.lastOpenFailure(), OpenFailure::busy);
    const DiscoveryResult result = DongleDiscovery::probeOnly({fake.linkPath()});
    EXPECT_TRUE(result.paths.empty());
    ASSERT_EQ(result.unopenable.size(), 1u);
    EXPECT_EQ(result.unopenable[0].reason, OpenFailure::busy);
    EXPECT_TRUE(holder.exchange(LineClient::command('t', {0})));
}

} // namespace
