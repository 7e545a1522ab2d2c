// queryDevice, sendCommand and readMessage over a real port to the fake device.
#include "DeviceTestSupport.h"

#include "QCAutoTune.h"
#include "QCHumThresholds.h"
#include "QCProtocolSelect.h"
#include "QCStatus.h"
#include "QCVersion.h"
#include "QCWriteSettings.h"
#include "QuorvellaneCommand.h"
#include "QuorvellaneError.h"
#include "QuorvellaneMessageFactory.h"

#include <algorithm>

using Access = QuorvellaneSwitchTestAccess;
using Type = QuorvellaneMessageType;

class DeviceTransactions : public DeviceTest {};

namespace {

// Runs fn and gives back the QuorvellaneError it threw, if any.
template <typename Fn> std::optional<QuorvellaneError> errorOf(Fn fn) {
    try {
        fn();
    } catch (QuorvellaneError e) {
        return e;
    }
    return std::nullopt;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

TEST_F(DeviceTransactions, VersionQueryWritesExactlyFourBytesAndParsesTheAnswer) {
    connectAndClear();
    fake.setVersionText("Quorvellane 3.2 test");
    const auto answer = sw.queryDevice(code(Type::MessageTypeVersion));
    ASSERT_TRUE(fake.waitForFrames(1, 1s));
    EXPECT_EQ(fake.receivedFrames(), (std::vector<Bytes>{{0x63, 0x62, 0x76, 0x00}}));
    EXPECT_TRUE(fake.partialInput().empty());
    EXPECT_TRUE(fake.droppedInput().empty());
    auto version = std::dynamic_pointer_cast<QCVersion>(answer);
    ASSERT_TRUE(version);
    EXPECT_TRUE(version->valid());
    EXPECT_EQ(version->versionString(), "Quorvellane 3.2 test");
}

// An empty version text comes as a header announcing length 0: complete after its 4 bytes, at
// once rather than after the read time-out.
TEST_F(DeviceTransactions, AnswerWithLengthZeroIsCompleteAfterItsHeader) {
    connectAndClear();
    fake.setVersionText("");
    const auto start = std::chrono::steady_clock::now();
    auto version = std::dynamic_pointer_cast<QCVersion>(sw.queryDevice(code(Type::MessageTypeVersion)));
    EXPECT_LT(secondsSince(start), 1.0);
    ASSERT_TRUE(version);
    EXPECT_TRUE(version->valid());
    EXPECT_EQ(version->versionString(), "");
}

TEST_F(DeviceTransactions, FramesOfOtherTypesBeforeTheAnswerAreSkipped) {
    connectAndClear();
    for (int foreign : {1, 3, 9}) {
        fake.setForeignFrames(foreign);
        auto status = std::dynamic_pointer_cast<QCStatus>(sw.queryDevice(code(Type::MessageTypeStatus)));
        ASSERT_TRUE(status) << foreign;
        EXPECT_TRUE(status->valid());
        EXPECT_EQ(status->linkState(), 1);

        QCHumThresholds thresholds;
        thresholds.apThreshold = 0.25f;
        thresholds.siThreshold = 0.25f;
        EXPECT_TRUE(sw.sendCommand(thresholds)) << foreign;
    }
    // Every answer was read whole: the next exchange starts on a frame boundary.
    fake.setForeignFrames(0);
    auto protocol =
        std::dynamic_pointer_cast<QCProtocolSelect>(sw.queryDevice(code(Type::MessageTypeProtocolSelect)));
    ASSERT_TRUE(protocol);
    EXPECT_TRUE(protocol->valid());
    EXPECT_EQ(fake.settings().apThreshold, 0.25f);
}

TEST_F(DeviceTransactions, ErrorFrameGivesAnInvalidObjectOrFalse) {
    connectAndClear();
    fake.setFault(Type::MessageTypeProtocolSelect, FakeFault::ErrorFrame);
    const auto answer = sw.queryDevice(code(Type::MessageTypeProtocolSelect));
    ASSERT_TRUE(answer);
    EXPECT_TRUE(std::dynamic_pointer_cast<QCProtocolSelect>(answer));
    EXPECT_FALSE(answer->valid());

    log.clear();
    QCProtocolSelect select;
    EXPECT_FALSE(sw.sendCommand(select));
    // verifyHeader names the failed check.
    EXPECT_EQ(log.lines(), std::vector<std::string>{
                               "Message type unexpected:  101  command/response/error are  99 114 101"});
}

// With no answer the header read gives up after the 2-second deadline.
TEST_F(DeviceTransactions, NoAnswerFailsWithNoConnectionAfterTheTimeout) {
    connectAndClear();
    fake.setSilent(true);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(errorOf([&] { sw.queryDevice(code(Type::MessageTypeStatus)); }),
              QuorvellaneError::NoConnectionError);
    EXPECT_GT(secondsSince(start), 1.5);
    EXPECT_LT(secondsSince(start), 4.0);

    start = std::chrono::steady_clock::now();
    QCWriteSettings store;
    EXPECT_EQ(errorOf([&] { sw.sendCommand(store); }), QuorvellaneError::NoConnectionError);
    EXPECT_GT(secondsSince(start), 1.5);
}

TEST_F(DeviceTransactions, PayloadShorterThanAnnouncedFailsWithNoConnection) {
    connectAndClear();
    fake.setFault(Type::MessageTypeHumThresholds, FakeFault::HeaderOnly);
    EXPECT_EQ(errorOf([&] { sw.queryDevice(code(Type::MessageTypeHumThresholds)); }),
              QuorvellaneError::NoConnectionError);
    // The same for a command: its answer's header announces a payload that never comes.
    QCHumThresholds thresholds;
    thresholds.apThreshold = 0.25f;
    thresholds.siThreshold = 0.25f;
    EXPECT_EQ(errorOf([&] { sw.sendCommand(thresholds); }), QuorvellaneError::NoConnectionError);
    EXPECT_EQ(typesOf(fake.receivedFrames()), "hh");
}

// The dongle pulled out while the device holds the request: the reads throw deviceNotConnected
// at once, which the transactions report as NoConnectionError without waiting for the deadline.
TEST_F(DeviceTransactions, UnplugWhileWaitingForTheAnswerFailsAtOnce) {
    connectAndClear();
    fake.setFault(Type::MessageTypeStatus, FakeFault::Unplug);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(errorOf([&] { sw.queryDevice(code(Type::MessageTypeStatus)); }),
              QuorvellaneError::NoConnectionError);
    EXPECT_LT(secondsSince(start), 1.0);
}

// After the line is gone a write returns -1: fewer bytes than the request holds. Nothing is read
// and nothing is raised.
TEST_F(DeviceTransactions, ShortWriteGivesNoObjectOrFalseWithoutReading) {
    connectAndClear();
    fake.unplug();
    const auto start = std::chrono::steady_clock::now();
    std::shared_ptr<QuorvellaneCommand> answer;
    EXPECT_EQ(errorOf([&] { answer = sw.queryDevice(code(Type::MessageTypeVersion)); }), std::nullopt);
    EXPECT_FALSE(answer);
    QCWriteSettings store;
    bool sent = true;
    EXPECT_EQ(errorOf([&] { sent = sw.sendCommand(store); }), std::nullopt);
    EXPECT_FALSE(sent);
    EXPECT_LT(secondsSince(start), 1.0);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Could not write my whole sequence.",
                                                     "Could not write my whole sequence."}));
    EXPECT_EQ(fake.receivedCount(), 0u);
}

// A port that is stored but closed makes the write throw: the query reports NoConnectionError
// with its own line, sendCommand passes the port's error on unchanged.
TEST_F(DeviceTransactions, FailingWriteIsReportedDifferentlyByTheTwoTransactions) {
    connectAndClear();
    Access::port(sw)->closePort();
    EXPECT_EQ(errorOf([&] { sw.queryDevice(code(Type::MessageTypeStatus)); }),
              QuorvellaneError::NoConnectionError);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Caught an error on write"});

    log.clear();
    QCWriteSettings store;
    std::optional<PortError> portError;
    try {
        sw.sendCommand(store);
    } catch (PortError e) {
        portError = e;
    }
    EXPECT_EQ(portError, PortError::mustBeOpen);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(DeviceTransactions, BaseClassCommandHasNoFrame) {
    connectAndClear();
    QuorvellaneCommand bare;
    EXPECT_EQ(errorOf([&] { sw.sendCommand(bare); }), QuorvellaneError::NotImplementedError);
    EXPECT_EQ(fake.receivedCount(), 0u);
}

TEST_F(DeviceTransactions, WithoutPortEveryTransactionFailsWithoutTouchingTheLine) {
    // Never connected.
    EXPECT_EQ(errorOf([&] { sw.queryDevice(code(Type::MessageTypeVersion)); }),
              QuorvellaneError::NoConnectionError);
    QCWriteSettings store;
    EXPECT_EQ(errorOf([&] { sw.sendCommand(store); }), QuorvellaneError::NoConnectionError);
    EXPECT_FALSE(Access::readMessage(sw).has_value());

    // Connected, then disconnected.
    connectAndClear();
    sw.disconnect(false);
    EXPECT_FALSE(sw.hasSerialPort());
    EXPECT_EQ(errorOf([&] { sw.queryDevice(code(Type::MessageTypeVersion)); }),
              QuorvellaneError::NoConnectionError);
    EXPECT_EQ(errorOf([&] { sw.sendCommand(store); }), QuorvellaneError::NoConnectionError);
    EXPECT_FALSE(Access::readMessage(sw).has_value());
    spinFor(50ms);
    EXPECT_EQ(fake.receivedCount(), 0u);
    EXPECT_TRUE(log.lines().empty());
}

// readMessage returns one whole frame of any type: here the clarity stream after an auto-tune
// request, frame after frame.
TEST_F(DeviceTransactions, ReadMessageReturnsWholeFramesOfAnyType) {
    connectAndClear();
    fake.setClaritySequence({0.25f, 0.75f});
    fake.setStreamRate(200);
    QCAutoTune start;
    start.channel = 2;
    ASSERT_TRUE(sw.sendCommand(start));
    for (int i = 0; i < 4; ++i) {
        const auto frame = Access::readMessage(sw);
        ASSERT_TRUE(frame.has_value());
        ASSERT_EQ(frame->size(), 12u);
        EXPECT_EQ((*frame)[0], 'r');
        EXPECT_EQ((*frame)[2], 't');
        EXPECT_EQ((*frame)[3], 8);
    }
    QCAutoTune stop;
    stop.channel = 0;
    EXPECT_TRUE(sw.sendCommand(stop)); // skips the stream frames still on the line
    EXPECT_TRUE(waitUntil([&] { return !fake.isStreaming(); }, 2s));
}

// A stream as fast as the line goes brings many frames in each read, the first of them together
// with the answer to the request that started it: whatever came behind the answer is the next
// frame read, and every frame comes whole and in the order sent.
TEST_F(DeviceTransactions, FramesBehindAnAnswerAreReadNextAndInOrder) {
    connectAndClear();
    const std::vector<float> sequence = {0.125f, 0.25f, 0.375f, 0.5f, 0.625f};
    fake.setClaritySequence(sequence);
    fake.setFlood(true);
    QCAutoTune start;
    start.channel = 2;
    ASSERT_TRUE(sw.sendCommand(start));
    std::optional<long> previous;
    for (int i = 0; i < 200; ++i) {
        const auto frame = Access::readMessage(sw);
        ASSERT_TRUE(frame.has_value()) << "frame " << i;
        const auto reading =
            std::dynamic_pointer_cast<QCAutoTune>(QuorvellaneMessageFactory::createFromWire(*frame));
        ASSERT_TRUE(reading && reading->valid()) << "frame " << i;
        const long index =
            std::find(sequence.begin(), sequence.end(), reading->maxThreshold()) - sequence.begin();
        ASSERT_LT(index, static_cast<long>(sequence.size())) << "frame " << i;
        if (previous) {
            ASSERT_EQ(index, (*previous + 1) % static_cast<long>(sequence.size())) << "frame " << i;
        }
        previous = index;
    }
    fake.setFlood(false);
    QCAutoTune stop;
    stop.channel = 0;
    EXPECT_TRUE(sw.sendCommand(stop));
    EXPECT_TRUE(waitUntil([&] { return !fake.isStreaming(); }, 2s));
}
