/*
 * Drives a fake serial device through its fault settings and checks what a client sees on the
 * line. The tests set a fault on the fake, send command or query frames through a LineClient on
 * the fake's link, and compare the bytes that come back with the fake's own record of settings and
 * received frames. Faults can hold for one message type, for its queries or set commands alone, or
 * for everything, and they stay until changed or cleared. Where a test sends without waiting for
 * an answer, it uses waitForFrames before relying on the fake having seen the frame.
 */
#include "FakeQuorvellane.h"
#include "LineClient.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <thread>

using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;
using Type = QuorvellaneMessageType;

namespace {

class FakeFaults : public ::testing::Test {
protected:
    // The fake already runs when a test body begins, so the faults in these tests are set on a
    // serving device.
    void SetUp() override { fake.start(); }
    FakeQuorvellane fake;
};

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// symlink_status looks at the link itself, so a link left dangling after its target has gone still
// counts as existing. Following it would hide a link that was not removed.
bool linkExists(const std::string& path) {
    return std::filesystem::exists(std::filesystem::symlink_status(path));
}

// Whether a read on the client now fails with deviceNotConnected.
bool readSeesUnplug(LineClient& client) {
    try {
        client.port().readData(1);
    } catch (PortError e) {
        return e == PortError::deviceNotConnected;
    }
    // A read that returns normally, even with no bytes, is not an unplug; neither is any other
    // PortError.
    return false;
}

} // namespace

TEST_F(FakeFaults, ErrorFrameForChosenTypesOnly) {
    fake.setFault(Type::MessageTypeHumDuration, FakeFault::ErrorFrame);
    LineClient client(fake.linkPath());
    // The refusal is an 'e' frame that names the refused type and has payload length 0.
    auto answer = client.exchange(LineClient::command('d', {0, 0, 0, 12, 0, 12, 0, 255, 255, 2, 0}));
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, (Bytes{'e', 'b', 'd', 0}));
    EXPECT_EQ(fake.settings().hum, HumDurationRecord{}); // refused: not applied

    // Only 'd' has the fault so far, so another type still gets its normal answer.
    answer = client.exchange(LineClient::query('x'));
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, (Bytes{'r', 'b', 'x', 1, 0}));

    fake.setFaultForAll(FakeFault::ErrorFrame);
    answer = client.exchange(LineClient::query('v'));
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, (Bytes{'e', 'b', 'v', 0}));

    fake.clearFaults();
    answer = client.exchange(LineClient::query('d'));
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)[0], 'r');
}

TEST_F(FakeFaults, ForeignFramesArriveBeforeTheAnswer) {
    const uint8_t asked[] = {'v', 's', 'l', 't', 'k'};
    fake.setForeignFrames(5);
    fake.setClarity(0.25f);
    LineClient client(fake.linkPath());
    for (uint8_t type : asked) {
        SCOPED_TRACE(type);
        // 't' goes out as a command with payload 0, which makes five bytes instead of the four of
        // a bare query; send is expected to return that full count.
        const Bytes request = type == 't' ? LineClient::command('t', {0}) : LineClient::query(type);
        ASSERT_EQ(client.send(request), static_cast<int>(request.size()));
        // Exactly five other frames must come before each answer. None may have the type just
        // asked for, or a client matching on type would take it for the answer.
        for (int i = 0; i < 5; ++i) {
            const auto foreign = client.readFrame();
            ASSERT_TRUE(foreign);
            EXPECT_EQ((*foreign)[0], 'r');
            EXPECT_NE((*foreign)[2], type);
            // The fourth byte is the payload length and the header is four bytes, so an 'l' frame
            // announcing 3 is 7 bytes long.
            EXPECT_EQ(foreign->size(), 4u + (*foreign)[3]);
        }
        const auto answer = client.readFrame();
        ASSERT_TRUE(answer);
        EXPECT_EQ((*answer)[0], 'r');
        EXPECT_EQ((*answer)[2], type);
    }
}

TEST_F(FakeFaults, HeaderWithoutPayload) {
    fake.setFault(Type::MessageTypeVersion, FakeFault::HeaderOnly);
    fake.setFault(Type::MessageTypeWriteSettings, FakeFault::HeaderOnly);
    LineClient client(fake.linkPath());
    ASSERT_EQ(client.send(LineClient::query('v')), 4);
    // The header is read raw from the port because the payload that would complete the frame is
    // not sent.
    const Bytes header = client.port().readData(4);
    ASSERT_EQ(header.size(), 4u);
    EXPECT_EQ(header[0], 'r');
    EXPECT_EQ(header[2], 'v');
    EXPECT_EQ(header[3], fake.versionText().size());
    EXPECT_TRUE(client.port().readData(header[3]).empty()); // the announced text never comes

    // A 'w' answer has no payload of its own: the broken header still announces one byte.
    ASSERT_EQ(client.send(LineClient::query('w')), 4);
    // Eight bytes are asked for and four come back: readData returns what has arrived when its
    // wait ends, so this also shows that nothing follows the header.
    EXPECT_EQ(client.port().readData(8), (Bytes{'r', 'b', 'w', 1}));
    EXPECT_EQ(fake.writeCount(), 1); // the command itself was carried out
}

TEST_F(FakeFaults, ShortAnswerSendsOnlyTheFirstBytes) {
    // The last argument is the number of bytes let through. The full answer would be 12 bytes, a
    // 4-byte header and 8 of payload; with 6, the header still announces 8 but only two payload
    // bytes follow.
    fake.setFault(Type::MessageTypeHumThresholds, FakeFault::ShortAnswer, 6);
    LineClient client(fake.linkPath());
    ASSERT_EQ(client.send(LineClient::query('h')), 4);
    EXPECT_EQ(client.port().readData(12), (Bytes{'r', 'b', 'h', 8, 0, 0}));
}

TEST_F(FakeFaults, SilentForAllOrForOneType) {
    fake.setFault(Type::MessageTypeStatus, FakeFault::Silent);
    LineClient client(fake.linkPath());
    EXPECT_FALSE(client.exchange(LineClient::query('s')));
    EXPECT_TRUE(client.exchange(LineClient::query('v')));

    // The general silence is separate from the faults per type: switching it on and off again
    // leaves the fault on 's' in place.
    fake.setSilent(true);
    EXPECT_FALSE(client.exchange(LineClient::command('x', {1})));
    EXPECT_EQ(fake.settings().proto, 0); // a device that hears nothing changes nothing
    EXPECT_EQ(fake.receivedCount(), 3u); // but the frames reached the line

    fake.setSilent(false);
    EXPECT_FALSE(client.exchange(LineClient::query('s'))); // the type's own fault still holds
    EXPECT_TRUE(client.exchange(LineClient::query('p')));
}

TEST_F(FakeFaults, DelayedAnswers) {
    fake.setAnswerDelay(300ms);
    LineClient client(fake.linkPath());
    // The clock starts before the request is sent, so the measured time covers the whole delay.
    const auto start = std::chrono::steady_clock::now();
    const auto answer = client.exchange(LineClient::query('s'));
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)[2], 's');
    EXPECT_GE(secondsSince(start), 0.3);
}

TEST_F(FakeFaults, BaudPacingSpreadsTheAnswerOverTheLine) {
    // 4 + 200 bytes at 86.8 µs a byte take at least 17.6 ms on a real line.
    fake.setVersionText("Quorvellane " + std::string(188, 'v'));
    fake.setBaudPacing(true);
    LineClient client(fake.linkPath());
    const auto start = std::chrono::steady_clock::now();
    const auto answer = client.exchange(LineClient::query('v'));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->size(), 204u);
    // Of 204 bytes the first may arrive at once, so only the 203 gaps between them are sure to
    // take time: 203 times 86.8 µs is about 17.6 ms.
    EXPECT_GE(secondsSince(start), 203 * 86.8e-6);
}

TEST_F(FakeFaults, UnplugOnAMessageType) {
    fake.setFault(Type::MessageTypeProtocolSelect, FakeFault::Unplug);
    const std::string link = fake.linkPath();
    LineClient client(link);
    ASSERT_TRUE(client.exchange(LineClient::query('v')));
    ASSERT_EQ(client.send(LineClient::query('x')), 4);
    // The count runs from the fake's start, so 2 means the version query and this one. Waiting for
    // it ensures that the fake has taken the frame before the read is timed.
    ASSERT_TRUE(fake.waitForFrames(2, 2s));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(readSeesUnplug(client));
    EXPECT_LT(secondsSince(start), 1.0); // at once, not after the read deadline
    EXPECT_TRUE(fake.isUnplugged());
    EXPECT_FALSE(linkExists(link));
    EXPECT_FALSE(std::filesystem::exists(fake.slavePath()));
}

TEST_F(FakeFaults, UnplugAfterCountedFrames) {
    // The first two frames are answered as usual and the third pulls the plug instead of getting
    // an answer.
    fake.unplugAfterFrames(3);
    LineClient client(fake.linkPath());
    EXPECT_TRUE(client.exchange(LineClient::query('v')));
    EXPECT_TRUE(client.exchange(LineClient::query('s')));
    ASSERT_EQ(client.send(LineClient::query('x')), 4);
    ASSERT_TRUE(fake.waitForFrames(3, 2s));
    EXPECT_TRUE(readSeesUnplug(client));
    EXPECT_FALSE(linkExists(fake.linkPath()));
}

TEST_F(FakeFaults, UnplugOnDemandAndPlugBackIn) {
    {
        // The inner scope closes this client's port before the device is plugged back in; the
        // client further down opens the link afresh.
        LineClient client(fake.linkPath());
        ASSERT_TRUE(client.exchange(LineClient::query('v')));
        fake.unplug();
        EXPECT_TRUE(fake.isUnplugged());
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(readSeesUnplug(client));
        EXPECT_LT(secondsSince(start), 1.0);
        EXPECT_EQ(client.send(LineClient::query('v')), -1); // writes fail too, without throwing
        EXPECT_FALSE(linkExists(fake.linkPath()));
    }
    fake.replug();
    EXPECT_FALSE(fake.isUnplugged());
    // The link must lead to the node the fake serves now, so slavePath is asked again after
    // replugging rather than compared with an earlier value.
    EXPECT_EQ(std::filesystem::read_symlink(fake.linkPath()).string(), fake.slavePath());
    LineClient client(fake.linkPath());
    const auto answer = client.exchange(LineClient::query('s'));
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)[2], 's');
}

TEST_F(FakeFaults, DiscardPendingOutputEmptiesTheLine) {
    LineClient client(fake.linkPath());
    const int fd = *client.port().fileDescriptor();
    // Two answers sit unread on the line, and one more waits inside the fake.
    ASSERT_EQ(client.send(LineClient::query('v')), 4);
    ASSERT_EQ(client.send(LineClient::query('p')), 4);
    int waiting = 0;
    // FIONREAD tells how many bytes are waiting without taking them off the line. The loop polls
    // for about a second at most, 200 times 5 ms.
    for (int i = 0; i < 200 && waiting < 9; ++i) {
        std::this_thread::sleep_for(5ms);
        ASSERT_EQ(ioctl(fd, FIONREAD, &waiting), 0);
    }
    ASSERT_GE(waiting, 9);
    // The long delay keeps the answer to 'x' inside the fake, and waiting for the third frame
    // makes sure the request has got there before the discard.
    fake.setAnswerDelay(10s);
    ASSERT_EQ(client.send(LineClient::query('x')), 4);
    ASSERT_TRUE(fake.waitForFrames(3, 2s));

    fake.discardPendingOutput();
    ASSERT_EQ(ioctl(fd, FIONREAD, &waiting), 0);
    EXPECT_EQ(waiting, 0);
    // The delay has to be lifted before the next query, or its answer would be held back for 10 s
    // too.
    fake.setAnswerDelay(0ms);
    const auto answer = client.exchange(LineClient::query('s'));
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)[2], 's'); // nothing older comes first
}

TEST(FakeFaultKnobs, SettersAreSafeWhileTheDeviceServes) {
    FakeQuorvellane fake;
    fake.start();
    std::atomic<bool> done{false};
    std::thread knobs([&] {
        for (int i = 0; !done; ++i) {
            fake.setClarity(static_cast<float>(i % 10) / 10.0f);
            // The state cycles through 1, 2 and 3 and is never 0, which lets the reading side
            // check every status answer for a nonzero value.
            fake.setLinkState(static_cast<uint8_t>(1 + i % 3));
            fake.setForeignFrames(i % 2);
            fake.setStreamRate(20.0 + i % 50);
            std::this_thread::sleep_for(1ms);
        }
    });
    LineClient client(fake.linkPath());
    for (int i = 0; i < 30; ++i) {
        ASSERT_EQ(client.send(LineClient::query('s')), 4);
        std::optional<Bytes> frame;
        // The other thread turns foreign frames on and off, so frames of other types are skipped
        // until the status answer comes.
        do {
            frame = client.readFrame();
            ASSERT_TRUE(frame);
        } while ((*frame)[2] != 's');
        EXPECT_NE((*frame)[4], 0);
    }
    // The thread holds references to the fake and the flag, so it is stopped and joined before
    // either goes out of scope.
    done = true;
    knobs.join();
}

// Three ways of not taking a set command, each leaving the settings as they were; a query of the
// same type is answered as usual.
TEST_F(FakeFaults, SetCommandsNotTakenLeaveTheSettingsAndAnswerAsTheyAreAsked) {
    const Bytes threshold = LineClient::command('h', {0, 0, 0x80, 0x3F, 0, 0, 0x80, 0x3F}); // 1.0, 1.0
    // What a normal answer holds while the defaults stand: the header and two thresholds, each a
    // little-endian float.
    Bytes held{'r', 'b', 'h', 8};
    for (uint8_t byte : {0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00, 0x3F}) // 0.5, 0.5
        held.push_back(byte);
    struct Way {
        FakeFault fault;
        Bytes answer;
    };
    // KeepOld answers with the old values, PayloadShort announces and sends 7 bytes instead of 8,
    // and EchoCommand returns the command frame itself.
    const Way ways[] = {
        {FakeFault::KeepOld, held},
        {FakeFault::PayloadShort, Bytes{'r', 'b', 'h', 7, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00}},
        {FakeFault::EchoCommand, threshold},
    };
    LineClient client(fake.linkPath());
    for (const Way& way : ways) {
        SCOPED_TRACE(static_cast<int>(way.fault));
        fake.setFaultOnSet(Type::MessageTypeHumThresholds, way.fault);
        auto answer = client.exchange(threshold);
        ASSERT_TRUE(answer);
        EXPECT_EQ(*answer, way.answer);
        EXPECT_EQ(fake.settings().apThreshold, 0.5f) << "not taken";
        answer = client.exchange(LineClient::query('h'));
        ASSERT_TRUE(answer);
        EXPECT_EQ(*answer, held) << "the query is answered as usual";
    }
    // The same command now takes effect, which shows that the faults alone had kept it from being
    // applied.
    fake.clearFaults();
    ASSERT_TRUE(client.exchange(threshold));
    EXPECT_EQ(fake.settings().apThreshold, 1.0f);
}

// A fault for a type's queries leaves its set commands alone.
TEST_F(FakeFaults, AFaultOnQueriesLeavesTheSetCommands) {
    fake.setFaultOnQuery(Type::MessageTypeOutputPath, FakeFault::ErrorFrame);
    LineClient client(fake.linkPath());
    auto answer = client.exchange(LineClient::command('p', {1}));
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, (Bytes{'r', 'b', 'p', 1, 1}));
    EXPECT_EQ(fake.settings().output, 1);
    answer = client.exchange(LineClient::query('p'));
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, (Bytes{'e', 'b', 'p', 0}));
}

// A flood: something else on the line again and again, and no answer to anything, until the
// faults are cleared.
TEST_F(FakeFaults, AFloodNeverAnswersUntilItIsCleared) {
    LineClient client(fake.linkPath());
    fake.startFlood(FakeFlood::ForeignFrames);
    ASSERT_EQ(client.send(LineClient::query('v')), 4);
    for (int i = 0; i < 3; ++i) {
        const auto frame = client.readFrame();
        ASSERT_TRUE(frame);
        EXPECT_EQ(*frame, (Bytes{'r', 'b', 'l', 3, 0, 0, 0})) << "a frame nobody asked for, never the answer";
    }
    // Zeros carry no frame header, so from here the line is read as raw bytes.
    fake.startFlood(FakeFlood::ZeroBytes);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(client.port().readData(4), Bytes(4, 0));
    fake.clearFaults();
    // Clearing the faults ends the flood but not what has already reached the client. Those bytes
    // are dropped afterwards, in this order, so that the next read starts at the answer.
    client.port().discardPendingInput();
    const auto answer = client.exchange(LineClient::query('s'));
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, (Bytes{'r', 'b', 's', 1, 1}));
}

// The flood can begin with a chosen command: what came before is answered.
TEST_F(FakeFaults, AFloodFromAChosenCommand) {
    fake.setFaultOnSet(Type::MessageTypeRelayConfig, FakeFault::FloodZeros);
    LineClient client(fake.linkPath());
    // The fault is on set commands, so a query of the same type is still answered and does not
    // start the flood.
    ASSERT_TRUE(client.exchange(LineClient::query('y')));
    ASSERT_EQ(client.send(LineClient::command('y', Bytes(12, 0))), 16);
    EXPECT_EQ(client.port().readData(4), Bytes(4, 0));
    ASSERT_EQ(client.send(LineClient::query('s')), 4);
    EXPECT_EQ(client.port().readData(4), Bytes(4, 0)) << "no answer once the flood runs";
}
