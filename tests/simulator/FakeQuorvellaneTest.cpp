/*
 * Drives a fake serial device through the link it publishes and checks both ends: the bytes a
 * client reads back, and what the fake itself reports about settings, stored settings and received
 * frames. A frame is four header bytes (a kind 'c', 'r' or 'e', then 'b', the type and the payload
 * length) followed by the payload. The fake handles input apart from the test's own thread, so a
 * test either reads an answer or calls waitForFrames before it looks at the fake's records. The
 * fixture tests share one start sequence; the lifecycle tests build their own fakes because they
 * check starting, stopping and what is left on disk.
 */
#include "FakeQuorvellane.h"
#include "LineClient.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

namespace {

// gtest builds a new fixture for each test, so settings, counters and records start from their
// defaults. The client is a local of the test body and is destroyed before this member, so its
// port closes while the fake is still there.
class FakeDevice : public ::testing::Test {
protected:
    void SetUp() override { fake.start(); }
    FakeQuorvellane fake;
};

// One setting as it travels on the line. The same payload serves in both directions: as the
// expected answer to a query, and as the content of the command that sets it.
struct QueryCase {
    const char* name;
    uint8_t type;
    Bytes payload; // what the settings below must be answered with
};

// Settings far from the defaults, so that an answer built from the defaults cannot pass.
DeviceSettings unusualSettings() {
    DeviceSettings s;
    s.proto = 1;
    s.output = 1;
    s.hum = HumDurationRecord{2, 300, 25, 26, 65534, 9, 3};
    s.apThreshold = 1.0f;
    s.siThreshold = -2.0f;
    s.keys = {0x02, 0x35, 0x80, 0x1E, 0x00, 0x45, 0x00, 0x00};
    s.relay = {2, 1, 10, 0, 232, 3, 0, 0, 1, 2, 3, 4};
    return s;
}

// The wire form of unusualSettings(), one row per type. Change the two together: the command test
// sends these rows to a default device and then expects the whole struct to equal
// unusualSettings(), so a field that differs from its default needs a row here.
const QueryCase UnusualAnswers[] = {
    {"protocol", 'x', {1}},
    {"output", 'p', {1}},
    // 2, then 300 = 44 1, 25, 26, 65534 = 254 255, hold on 9, hold off 3.
    {"humDuration", 'd', {2, 44, 1, 25, 0, 26, 0, 254, 255, 9, 3}},
    // 1.0 = 0x3F800000, -2.0 = 0xC0000000, least significant byte first.
    {"thresholds", 'h', {0, 0, 0x80, 0x3F, 0, 0, 0, 0xC0}},
    {"keyboard", 'k', {0x02, 0x35, 0x80, 0x1E, 0x00, 0x45, 0x00, 0x00}},
    {"relay", 'y', {2, 1, 10, 0, 232, 3, 0, 0, 1, 2, 3, 4}},
};

} // namespace

TEST_F(FakeDevice, LinkCarriesThePlatformPrefixAndPointsAtTheSlave) {
    const std::filesystem::path link = fake.linkPath();
    EXPECT_EQ(link.parent_path().string(), fake.directory());
    // rfind with position 0 can match at the very start and nowhere else, so a result of 0 means
    // "starts with the prefix".
    EXPECT_EQ(link.filename().string().rfind(FakeQuorvellane::defaultPrefix(), 0), 0u);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    // read_symlink gives the text of the link without following it, so this compares the stored
    // target itself.
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), fake.slavePath());
    EXPECT_TRUE(std::filesystem::exists(fake.slavePath()));
    EXPECT_TRUE(fake.isRunning());
}

TEST_F(FakeDevice, EveryStoredSettingIsAnsweredInTheDeviceLayout) {
    fake.setSettings(unusualSettings());
    LineClient client(fake.linkPath());
    for (const auto& c : UnusualAnswers) {
        SCOPED_TRACE(c.name);
        const auto answer = client.exchange(LineClient::query(c.type));
        ASSERT_TRUE(answer);
        // For "humDuration" the header is 'r', 'b', 'd', 11, and the whole frame is 15 bytes.
        Bytes expected{'r', 'b', c.type, static_cast<uint8_t>(c.payload.size())};
        expected.insert(expected.end(), c.payload.begin(), c.payload.end());
        EXPECT_EQ(*answer, expected);
    }
    EXPECT_EQ(fake.settings(), unusualSettings()); // queries change nothing
}

TEST_F(FakeDevice, CommandsChangeTheSettingAndAreAnsweredWithTheSameType) {
    LineClient client(fake.linkPath());
    for (const auto& c : UnusualAnswers) {
        SCOPED_TRACE(c.name);
        // Just the header of this answer is compared. That the value took effect is shown by the
        // query that follows.
        const auto answer = client.exchange(LineClient::command(c.type, c.payload));
        ASSERT_TRUE(answer);
        ASSERT_GE(answer->size(), 4u);
        EXPECT_EQ((*answer)[0], 'r');
        EXPECT_EQ((*answer)[1], 'b');
        EXPECT_EQ((*answer)[2], c.type);
        EXPECT_EQ(answer->size(), 4u + (*answer)[3]);
        // Asking again gives back what was sent.
        const auto readBack = client.exchange(LineClient::query(c.type));
        ASSERT_TRUE(readBack);
        EXPECT_EQ(payloadOf(*readBack), c.payload);
    }
    // The six commands have added up to the full set, so a command that disturbed a field set by
    // an earlier one shows up here.
    EXPECT_EQ(fake.settings(), unusualSettings());
    EXPECT_EQ(fake.storedSettings(), DeviceSettings{}); // nothing stored without 'w'
    EXPECT_EQ(fake.writeCount(), 0);
}

TEST_F(FakeDevice, WriteSettingsStoresWhatWasSentBefore) {
    LineClient client(fake.linkPath());
    ASSERT_TRUE(client.exchange(LineClient::command('x', {1})));
    // Both thresholds are 0x3F800000, which is exactly 1.0, so the comparisons below need no
    // tolerance.
    ASSERT_TRUE(client.exchange(LineClient::command('h', {0, 0, 0x80, 0x3F, 0, 0, 0x80, 0x3F})));
    // The write request is a 'c' frame without payload, which is what query() builds; the same
    // holds for the reset 'z' below.
    const auto answer = client.exchange(LineClient::query('w'));
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, (Bytes{'r', 'b', 'w', 0}));
    EXPECT_EQ(fake.writeCount(), 1);
    const DeviceSettings stored = fake.storedSettings();
    EXPECT_EQ(stored.proto, 1);
    EXPECT_EQ(stored.apThreshold, 1.0f);
    EXPECT_EQ(stored.siThreshold, 1.0f);
    EXPECT_EQ(stored, fake.settings());

    // A later change is not stored until the next 'w'; a reset brings the stored one back.
    ASSERT_TRUE(client.exchange(LineClient::command('p', {1})));
    EXPECT_EQ(fake.storedSettings().output, 0);
    const auto reset = client.exchange(LineClient::query('z'));
    ASSERT_TRUE(reset);
    EXPECT_EQ(*reset, (Bytes{'r', 'b', 'z', 0}));
    // The reset undoes output = 1, which came after the write, and keeps the protocol and
    // thresholds that were written.
    EXPECT_EQ(fake.settings(), stored);
}

TEST_F(FakeDevice, RefusedCommandsGetAnErrorFrameAndChangeNothing) {
    // The length cases miss the full layouts in the table above: 'd' has 4 payload bytes instead
    // of 11, 'y' has 13 instead of 12.
    const struct {
        const char* name;
        Bytes frame;
    } cases[] = {
        {"protocol out of range", LineClient::command('x', {2})},
        {"hum duration too short", LineClient::command('d', {3, 0, 0, 25})},
        {"relay too long", LineClient::command('y', Bytes(13, 0))},
        {"status with payload", LineClient::command('s', {1})},
        {"write with payload", LineClient::command('w', {1})},
        {"auto-tune channel 1", LineClient::command('t', {1})},
        {"unknown type", LineClient::query('q')},
        {"type none", LineClient::query(0)},
    };
    // One client serves the whole list, so a missing or surplus answer in one case makes the next
    // case read a frame with the wrong type.
    LineClient client(fake.linkPath());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answer = client.exchange(c.frame);
        ASSERT_TRUE(answer);
        // The error frame repeats the type byte of the refused frame and has no payload.
        EXPECT_EQ(*answer, (Bytes{'e', 'b', c.frame[2], 0}));
    }
    EXPECT_EQ(fake.settings(), DeviceSettings{});
    EXPECT_EQ(fake.writeCount(), 0);
    EXPECT_FALSE(fake.isStreaming());
}

TEST_F(FakeDevice, StatusReportsTheLinkState) {
    LineClient client(fake.linkPath());
    auto answer = client.exchange(LineClient::query('s'));
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->size(), 5u);
    EXPECT_EQ(Bytes(answer->begin(), answer->begin() + 4), (Bytes{'r', 'b', 's', 1}));
    // Any value but 0 counts as link up; the exact number is left open.
    EXPECT_NE((*answer)[4], 0);

    fake.setLinkDown(true);
    answer = client.exchange(LineClient::query('s'));
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, (Bytes{'r', 'b', 's', 1, 0}));

    // An explicit state is reported as given and takes over from the link-down setting made before
    // it.
    fake.setLinkState(7);
    answer = client.exchange(LineClient::query('s'));
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, (Bytes{'r', 'b', 's', 1, 7}));
}

TEST_F(FakeDevice, VersionTextIsAnnouncedAndCanBeChanged) {
    LineClient client(fake.linkPath());
    auto answer = client.exchange(LineClient::query('v'));
    ASSERT_TRUE(answer);
    const std::string text(answer->begin() + 4, answer->end());
    EXPECT_EQ(text.rfind("Quorvellane", 0), 0u);
    EXPECT_EQ(text, fake.versionText());
    EXPECT_EQ((*answer)[0], 'r');
    EXPECT_EQ((*answer)[3], text.size());

    fake.setVersionText("Acme Modem 2.0");
    answer = client.exchange(LineClient::query('v'));
    ASSERT_TRUE(answer);
    EXPECT_EQ(std::string(answer->begin() + 4, answer->end()), "Acme Modem 2.0");

    // The length byte limits the text to 255 bytes.
    fake.setVersionText("Quorvellane " + std::string(300, 'x'));
    answer = client.exchange(LineClient::query('v'));
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)[3], 255);
    EXPECT_EQ(answer->size(), 259u);
}

TEST_F(FakeDevice, BluetoothKnobReportsProtocolOne) {
    fake.setBluetooth(true);
    LineClient client(fake.linkPath());
    const auto answer = client.exchange(LineClient::query('x'));
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, (Bytes{'r', 'b', 'x', 1, 1}));
    // The knob reaches the stored settings as well, and a reset goes back to those.
    EXPECT_EQ(fake.storedSettings().proto, 1);
}

TEST_F(FakeDevice, RecordsEveryFrameReceivedAndKeepsLeftovers) {
    LineClient client(fake.linkPath());
    // 27 bytes in one write: 5 of noise, a 4-byte 'v' query, a 12-byte 'h' command with 1.0 and
    // 0.5, and the first 6 bytes of a 'd' command that announces 11 payload bytes but brings 2.
    const Bytes burst{'n', 'o',  'i',  's', 'e', 'c', 'b',  'v', 0,   'c', 'b', 'h', 8, 0,
                      0,   0x80, 0x3F, 0,   0,   0,   0x3F, 'c', 'b', 'd', 11,  3,   0};
    ASSERT_EQ(client.send(burst), static_cast<int>(burst.size()));
    // send() returns once the bytes are written, which can be before the fake has read them;
    // without this wait the records could still be empty.
    ASSERT_TRUE(fake.waitForFrames(2, 2s));
    const auto frames = fake.receivedFrames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], (Bytes{'c', 'b', 'v', 0}));
    EXPECT_EQ(frames[1], (Bytes{'c', 'b', 'h', 8, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x3F}));
    EXPECT_EQ(fake.droppedInput(), (Bytes{'n', 'o', 'i', 's', 'e'}));
    EXPECT_EQ(fake.partialInput(), (Bytes{'c', 'b', 'd', 11, 3, 0}));
    EXPECT_EQ(fake.receivedCount(), 2u);

    // Both complete frames were answered, in order; the partial one was not.
    const auto first = client.readFrame();
    ASSERT_TRUE(first);
    EXPECT_EQ((*first)[2], 'v');
    const auto second = client.readFrame();
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, (Bytes{'r', 'b', 'h', 8, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x3F}));
    EXPECT_EQ(fake.settings().apThreshold, 1.0f);

    // Clearing also restarts what waitForFrames counts: the two frames from before no longer
    // satisfy a wait for one.
    fake.clearReceived();
    EXPECT_TRUE(fake.receivedFrames().empty());
    EXPECT_TRUE(fake.partialInput().empty());
    EXPECT_FALSE(fake.waitForFrames(1, 50ms));
}

TEST_F(FakeDevice, FramesThatAreNotCommandsAreRecordedButNotAnswered) {
    LineClient client(fake.linkPath());
    // Two complete frames of 4 bytes each, of the kinds 'r' and 'e', which a device sends and does
    // not obey.
    ASSERT_EQ(client.send({'r', 'b', 'v', 0, 'e', 'b', 's', 0}), 8);
    ASSERT_EQ(client.send(LineClient::query('p')), 4);
    ASSERT_TRUE(fake.waitForFrames(3, 2s));
    // The first answer on the line is the one to the command.
    const auto answer = client.readFrame();
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, (Bytes{'r', 'b', 'p', 1, 0}));
    EXPECT_EQ(fake.receivedFrames()[0], (Bytes{'r', 'b', 'v', 0}));
}

TEST_F(FakeDevice, SecondClientReconnectsAfterTheFirstClosed) {
    {
        // LineClient opens the port for itself alone, so the inner scope has to close it before
        // the second client can open the node.
        LineClient first(fake.linkPath());
        ASSERT_TRUE(first.exchange(LineClient::query('v')));
    }
    LineClient second(fake.linkPath());
    const auto answer = second.exchange(LineClient::query('s'));
    ASSERT_TRUE(answer);
    EXPECT_EQ(Bytes(answer->begin(), answer->begin() + 4), (Bytes{'r', 'b', 's', 1}));
    // The count runs on across clients: one query from each.
    EXPECT_EQ(fake.receivedCount(), 2u);
}

TEST(FakeQuorvellaneLifecycle, StopHangsUpAndRemovesTheLinkAndTheTemporaryDirectory) {
    std::string directory;
    std::string link;
    {
        FakeQuorvellane fake;
        directory = fake.directory();
        link = fake.linkPath();
        fake.start();
        fake.start(); // a second start changes nothing
        EXPECT_EQ(std::filesystem::read_symlink(link).string(), fake.slavePath());
        LineClient client(link);
        ASSERT_TRUE(client.exchange(LineClient::query('v')));
        fake.stop();
        EXPECT_FALSE(fake.isRunning());
        // symlink_status looks at the link itself. A plain exists() follows it and would also say
        // false for a link left behind with its target gone.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
        // A client still holding the port gets an exception after the hang-up, not the empty
        // result of a read that timed out.
        EXPECT_THROW(client.port().readData(1), PortError);

        // It can serve again, behind the same link.
        fake.start();
        LineClient again(link);
        EXPECT_TRUE(again.exchange(LineClient::query('v')));
    }
    // Both clients were declared after the fake and so are closed before its destructor runs; the
    // directory is gone after that.
    EXPECT_FALSE(std::filesystem::exists(directory));
}

TEST(FakeQuorvellaneLifecycle, ChosenDirectoryAndNameAreUsedAndKept) {
    // The process id keeps parallel runs apart. Neither this directory nor "dev" below it exists
    // yet, so the fake has to create them.
    const std::filesystem::path base =
        std::filesystem::temp_directory_path() / ("qv-sim-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(base);
    {
        FakeQuorvellane fake((base / "dev").string(), "ttyACM-fake7");
        EXPECT_EQ(fake.linkPath(), (base / "dev" / "ttyACM-fake7").string());
        fake.start();
        EXPECT_TRUE(std::filesystem::is_symlink(fake.linkPath()));
        LineClient client(fake.linkPath());
        EXPECT_TRUE(client.exchange(LineClient::query('v')));
    }
    EXPECT_TRUE(std::filesystem::is_directory(base / "dev")); // not ours to remove
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(base / "dev" / "ttyACM-fake7")));
    std::filesystem::remove_all(base);
}

TEST(FakeQuorvellaneLifecycle, StaleLinkIsReplacedButAFileIsNot) {
    const std::filesystem::path base =
        std::filesystem::temp_directory_path() / ("qv-sim-stale-" + std::to_string(::getpid()));
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base);
    // A link whose target does not exist, as a killed run would leave it. Its name is still taken,
    // so a new link can't be made there until the old one is removed.
    std::filesystem::create_symlink("/nonexistent/pts/99", base / "ttyACM-old");
    {
        FakeQuorvellane fake(base.string(), "ttyACM-old");
        fake.start();
        EXPECT_EQ(std::filesystem::read_symlink(base / "ttyACM-old").string(), fake.slavePath());
    }
    {
        std::FILE* f = std::fopen((base / "ttyACM-file").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    FakeQuorvellane blocked(base.string(), "ttyACM-file");
    // A regular file under the link's name makes start() throw, and the file must survive the
    // attempt.
    EXPECT_THROW(blocked.start(), std::runtime_error);
    EXPECT_FALSE(blocked.isRunning());
    EXPECT_TRUE(std::filesystem::is_regular_file(base / "ttyACM-file"));
    std::filesystem::remove_all(base);
}
