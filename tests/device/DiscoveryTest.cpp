// Discovery through the switch: which nodes are probed, which answers count as the dongle, and why
// a candidate that could not be asked is named in the no-dongle text.
#include "DeviceTestSupport.h"

#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/fsuid.h>
#include <unistd.h>

namespace fs = std::filesystem;
using S = QuorvellaneSwitch;

namespace {

const std::string noDongleText =
    "Could not detect Quorvellane Dongle.\nPlease ensure that it is plugged into a USB port.";

// While it lives, files are opened by the calling thread (and the threads it starts) as the user
// nobody: a root test run then meets "permission denied" like everybody else.
class FileAccessAsNobody {
public:
    FileAccessAsNobody() : _previous(::setfsuid(65534)) {}
    ~FileAccessAsNobody() { ::setfsuid(_previous); }

private:
    int _previous;
};

} // namespace

class DeviceDiscovery : public DeviceTest {
protected:
    std::vector<std::string> walkOrder(const std::string& directory) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(directory)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with(FakeQuorvellane::defaultPrefix()))
                names.push_back(name);
        }
        return names;
    }
};

// Only names that begin with the prefix are probed; entries of subdirectories never match.
TEST_F(DeviceDiscovery, OnlyNodesWithThePrefixAreOpened) {
    TempDir directory("device-test");
    const std::string prefix = FakeQuorvellane::defaultPrefix();
    std::filesystem::create_directory(directory.path() + "/sub");
    FakeQuorvellane dongle(directory.path(), prefix + "-fake0");
    FakeQuorvellane other(directory.path(), "cu.Bluetooth-Incoming-Port");
    FakeQuorvellane lookalike(directory.path(), "x" + prefix + "1");
    FakeQuorvellane nested(directory.path() + "/sub", prefix + "-nested");
    for (FakeQuorvellane* device : {&dongle, &other, &lookalike, &nested})
        device->start();
    sw.setDiscoveryDirectory(directory.path(), prefix);

    EXPECT_EQ(sw.listDevices().paths, std::vector<std::string>{dongle.linkPath()});
    EXPECT_EQ(typesOf(dongle.receivedFrames()), "v");
    EXPECT_EQ(other.receivedCount(), 0u);
    EXPECT_EQ(lookalike.receivedCount(), 0u);
    EXPECT_EQ(nested.receivedCount(), 0u);
    EXPECT_TRUE(log.contains("Definitely this one " + prefix + "-fake0!"));
    EXPECT_TRUE(log.containsPrefix("Open Result: "));
    EXPECT_TRUE(log.contains("Got version string: Quorvellane 1.1"));
}

TEST_F(DeviceDiscovery, AVersionTextThatBeginsWithTheNameIsTheDongle) {
    struct Case {
        std::string text;
        bool accepted;
    };
    const Case cases[] = {
        {"Quorvellane", true}, {"Quorvellane 1.1", true},  {"Quorvellane-HW7 fw 22.4.1", true},
        {"Quorvellan", false}, {"quorvellane 1.1", false}, {"XQuorvellane", false},
        {"", false},           {" Quorvellane", false},    {"Vibration Switch", false},
    };
    for (const Case& c : cases) {
        fake.setVersionText(c.text);
        log.clear();
        const DiscoveryResult found = sw.listDevices();
        EXPECT_EQ(found.paths.size(), c.accepted ? 1u : 0u) << "'" << c.text << "'";
        EXPECT_TRUE(found.unopenable.empty());
        EXPECT_TRUE(log.contains("Got version string: " + c.text)) << c.text;
        sw.forgetNode(fake.linkPath()); // as if it had been unplugged: the next text is asked for
    }
}

// A node that answered as some other device is not opened again (opening some serial boards
// resets them) until it is known to have gone away; then it is asked again.
TEST_F(DeviceDiscovery, ANodeThatIsAnotherDeviceIsAskedAgainOnlyAfterItWentAway) {
    fake.setVersionText("Modem 3.0");
    const DiscoveryResult first = sw.listDevices();
    EXPECT_TRUE(first.paths.empty());
    ASSERT_EQ(first.foreign.size(), 1u);
    EXPECT_EQ(first.foreign.front().second, "Modem 3.0");
    const size_t asked = fake.receivedCount();
    EXPECT_GE(asked, 1u);

    log.clear();
    const DiscoveryResult second = sw.listDevices();
    EXPECT_TRUE(second.paths.empty());
    EXPECT_EQ(fake.receivedCount(), asked);
    EXPECT_FALSE(log.containsPrefix("Definitely this one "));
    EXPECT_TRUE(log.containsPrefix("Not asking "));

    sw.forgetNode(first.foreign.front().first);
    fake.setVersionText("Quorvellane 1.1");
    const DiscoveryResult third = sw.listDevices();
    EXPECT_EQ(third.paths, std::vector<std::string>{fake.linkPath()});
    EXPECT_GT(fake.receivedCount(), asked);
}

TEST_F(DeviceDiscovery, SeveralDonglesComeInTheOrderOfTheWalk) {
    FakeQuorvellane second(fake.directory(), FakeQuorvellane::defaultPrefix() + "-fake1");
    FakeQuorvellane third(fake.directory(), FakeQuorvellane::defaultPrefix() + "9");
    second.start();
    third.start();
    std::vector<std::string> expected;
    for (const std::string& name : walkOrder(fake.directory()))
        expected.push_back(fake.directory() + "/" + name);
    ASSERT_EQ(expected.size(), 3u);
    EXPECT_EQ(sw.listDevices().paths, expected);
}

// A silent candidate costs the read deadline (the candidates are probed side by side) and its
// port is closed afterwards: the next walk can open it again.
TEST_F(DeviceDiscovery, SilentCandidateIsSkippedAndItsPortClosed) {
    FakeQuorvellane silent(fake.directory(), FakeQuorvellane::defaultPrefix() + "-silent");
    silent.start();
    silent.setSilent(true);
    EXPECT_EQ(sw.listDevices().paths, std::vector<std::string>{fake.linkPath()});
    EXPECT_EQ(typesOf(silent.receivedFrames()), "v");

    silent.setSilent(false);
    silent.discardPendingOutput();
    const auto found = sw.listDevices();
    EXPECT_EQ(found.paths.size(), 2u);
    EXPECT_TRUE(found.unopenable.empty());
}

TEST_F(DeviceDiscovery, TheOnlyPortIsProbedAloneAndUsedByConnect) {
    FakeQuorvellane elsewhere;
    elsewhere.start();
    sw.setOnlyPort(elsewhere.linkPath());
    EXPECT_EQ(sw.listDevices().paths, std::vector<std::string>{elsewhere.linkPath()});
    ASSERT_TRUE(connectNow()) << lastErrorText();
    EXPECT_EQ(fake.receivedCount(), 0u);
    EXPECT_EQ(typesOf(elsewhere.receivedFrames()), "vvvsxpdhk");
}

// A dongle held open by another program cannot be probed: the no-dongle text says so.
TEST_F(DeviceDiscovery, BusyDongleIsNamedInTheNoDongleText) {
    SerialPort holder(fake.linkPath());
    holder.openPort(true, true);
    EXPECT_FALSE(connectNow());
    EXPECT_EQ(lastErrorText(),
              noDongleText + "\n\n" + fake.linkPath() +
                  " is in use by another program. If it is the dongle, close that program and try again.");
    EXPECT_EQ(sw.connectionState(), S::ConnectionStatus::error);
    holder.closePort();
}

// One line per candidate that could not be opened, busy or refused, in the order of the walk;
// nothing for a candidate that opened but did not answer like the dongle.
TEST_F(DeviceDiscovery, BusyAndRefusedCandidatesGetOneLineEach) {
    TempDir directory("device-test");
    const std::string prefix = FakeQuorvellane::defaultPrefix();
    const auto anyoneMayOpen = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                               fs::perms::group_write | fs::perms::others_read | fs::perms::others_write;
    // Held by another program (its lock), refused to this user, and one that answers, but not like
    // the dongle: all three are serial lines.
    FakeQuorvellane busyDevice(directory.path(), prefix + "-busy");
    FakeQuorvellane refusedDevice(directory.path(), prefix + "-refused");
    FakeQuorvellane wrongText(directory.path(), prefix + "-other");
    for (FakeQuorvellane* device : {&busyDevice, &refusedDevice, &wrongText})
        device->start();
    const std::string busy = busyDevice.linkPath();
    const std::string refused = refusedDevice.linkPath();
    fs::permissions(busyDevice.slavePath(), anyoneMayOpen);
    fs::permissions(refusedDevice.slavePath(), fs::perms::none);
    const int lockHolder = ::open(busy.c_str(), O_RDONLY | O_NOCTTY);
    ASSERT_GE(lockHolder, 0);
    ASSERT_EQ(::flock(lockHolder, LOCK_EX | LOCK_NB), 0);
    wrongText.setVersionText("Modem 2.0");
    fs::permissions(wrongText.slavePath(), anyoneMayOpen);

    sw.setDiscoveryDirectory(directory.path(), prefix);
    bool connected = true;
    {
        const FileAccessAsNobody nobody; // inherited by connect's task and by the probes it starts
        connected = connectNow();
    }
    ::close(lockHolder);
    EXPECT_FALSE(connected);

    std::string reasons;
    for (const std::string& name : walkOrder(directory.path())) {
        const std::string path = directory.path() + "/" + name;
        if (path == busy)
            reasons +=
                (reasons.empty() ? "" : "\n") + path +
                " is in use by another program. If it is the dongle, close that program and try again.";
        else if (path == refused)
            reasons += (reasons.empty() ? "" : "\n") + std::string("Permission to open ") + path +
                       " was denied. To give the dongle to the person at this computer, run: sudo "
                       "quorvellane-cli setup-access --port " +
                       path +
                       " (or add your user to the group that owns it, usually dialout, and log in again).";
    }
    // A node was found that may not be opened: no word of plugging the dongle in.
    EXPECT_EQ(lastErrorText(),
              "A node that may be the Quorvellane Dongle was found, but it may not be opened.\n\n" + reasons);
}
