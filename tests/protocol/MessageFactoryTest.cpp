// createFromWire: which frames give no object, which give an object and of which class.
#include "ByteHelpers.h"
#include "LogCapture.h"
#include "QCAutoTune.h"
#include "QCHumDuration.h"
#include "QCHumThresholds.h"
#include "QCKeyboardConfig.h"
#include "QCLastHumDuration.h"
#include "QCOutputPath.h"
#include "QCProtocolSelect.h"
#include "QCRelayConfig.h"
#include "QCStatus.h"
#include "QCVersion.h"
#include "QuorvellaneMessageFactory.h"

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

namespace {

using Factory = QuorvellaneMessageFactory;

// Puts the 4-byte header before the payload, so 11 payload bytes make a frame of 15.
std::vector<uint8_t> answer(uint8_t type, const std::vector<uint8_t>& payload) {
    return QuorvellaneCommandProtocol::addHeader(payload, type, false);
}

} // namespace

TEST(MessageFactory, NoObjectAndNoLogForTheseFrames) {
    // Three reasons lead to no object: fewer than 4 bytes, a type no class is known for (0, 97,
    // 101, 200), and the types 119 and 122, whose classes exist but have no decoder. For those two
    // the rest of the frame does not matter, so even a bad header or length is not logged.
    const std::vector<std::vector<uint8_t>> frames = {
        {},
        bytes({114}),
        bytes({114, 98, 100}), // a type byte, but only 3 bytes
        bytes({114, 98, 0, 0}),
        bytes({114, 98, 101, 0}),
        bytes({114, 98, 200, 0}),
        bytes({114, 98, 'a', 1, 0}),
        bytes({114, 98, 119, 0}),      // 'w'
        bytes({99, 98, 119, 0}),       // 'w' as we send it
        bytes({101, 0, 119, 7, 1}),    // 'w' with a bad header: still no decoder
        bytes({114, 98, 122, 0}),      // 'z'
        bytes({114, 98, 122, 3, 1, 2}) // 'z' with a wrong length
    };
    for (const auto& frame : frames) {
        LogCapture log;
        // Declared outside the macro so that the result assigned inside it can be checked
        // afterwards.
        std::shared_ptr<QuorvellaneCommand> message;
        EXPECT_NO_THROW(message = Factory::createFromWire(frame)) << describe(frame);
        EXPECT_EQ(message, nullptr) << describe(frame);
        EXPECT_TRUE(log.lines().empty()) << describe(frame);
    }
}

// Only the second byte is wrong: 'x' (120) where 98 is expected. The type byte 115 is still enough
// to pick the class, so the caller gets a QCStatus marked invalid instead of null.
TEST(MessageFactory, StatusAnswerWithWrongMarkerGivesInvalidStatus) {
    LogCapture log;
    auto message = Factory::createFromWire(bytes({'r', 'x', 115, 1, 0}));
    ASSERT_NE(message, nullptr);
    ASSERT_NE(std::dynamic_pointer_cast<QCStatus>(message), nullptr);
    EXPECT_FALSE(message->valid());
    const auto lines = log.lines();
    // ASSERT, because the lines below index the first entry.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("Expected binary message (", 0), 0u);
    EXPECT_EQ(lines[0], "Expected binary message ( 98 ). Got  120");
}

TEST(MessageFactory, BuildsTheClassOfEachType) {
    struct Case {
        std::vector<uint8_t> frame;
        // A reference, since std::type_info cannot be copied.
        const std::type_info& type;
    };
    // The payload lengths are ones each class accepts, so every object must come out valid and
    // without a log line.
    const Case cases[] = {
        {answer(100, std::vector<uint8_t>(11, 0)), typeid(QCHumDuration)},
        {answer(104, std::vector<uint8_t>(8, 0)), typeid(QCHumThresholds)},
        {answer(107, std::vector<uint8_t>(8, 0)), typeid(QCKeyboardConfig)},
        {answer(108, std::vector<uint8_t>(3, 0)), typeid(QCLastHumDuration)},
        {answer(112, std::vector<uint8_t>(1, 0)), typeid(QCOutputPath)},
        {answer(115, std::vector<uint8_t>(1, 1)), typeid(QCStatus)},
        {answer(116, std::vector<uint8_t>(8, 0)), typeid(QCAutoTune)},
        {answer(118, textBytes("Quorvellane")), typeid(QCVersion)},
        {answer(120, std::vector<uint8_t>(1, 0)), typeid(QCProtocolSelect)},
        {answer(121, bytes({1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0})), typeid(QCRelayConfig)},
    };
    for (const auto& c : cases) {
        LogCapture log;
        auto message = Factory::createFromWire(c.frame);
        ASSERT_NE(message, nullptr) << describe(c.frame);
        // typeid of a reference to a polymorphic object gives its real class, so the comparison is
        // exact and a base or derived class would not pass.
        const QuorvellaneCommand& object = *message;
        EXPECT_EQ(typeid(object), c.type) << describe(c.frame);
        EXPECT_TRUE(message->valid()) << describe(c.frame);
        EXPECT_EQ(rawValue(message->messageType()), c.frame[2]);
        EXPECT_TRUE(log.lines().empty());
    }
}

TEST(MessageFactory, DecodesThePayload) {
    auto version = std::dynamic_pointer_cast<QCVersion>(
        Factory::createFromWire(answer(118, textBytes("Quorvellane 1.0"))));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->versionString(), "Quorvellane 1.0");

    // The two bytes 44, 1 are read low byte first: 44 + 1 * 256 = 300.
    auto duration = std::dynamic_pointer_cast<QCHumDuration>(
        Factory::createFromWire(answer(100, bytes({7, 44, 1, 0, 0, 0, 0, 0, 0, 0, 0}))));
    ASSERT_NE(duration, nullptr);
    // The mode byte 7 is not in the enum's list, yet the decoded message is given ShortAndLong.
    EXPECT_EQ(duration->detect_mode, QCHumDuration::DetectMode::DetectModeShortAndLong);
    EXPECT_EQ(duration->min_short, 300);
}

TEST(MessageFactory, MalformedFramesOfKnownTypesGiveInvalidObjects) {
    struct Case {
        std::vector<uint8_t> frame;
        bool logs; // the length check of a message logs nothing; header failures log one line
    };
    // A recognised type always yields an object here, and the caller has to look at valid().
    // HumDuration needs exactly 11 payload bytes: 10 and 12 are both refused, although their
    // headers are consistent.
    const Case cases[] = {
        {bytes({101, 98, 115, 1, 0}), true},               // error frame
        {bytes({'e', 'b', 118, 0}), true},                 // error frame of the version
        {bytes({114, 98, 100, 11, 1, 2}), true},           // payload shorter than announced
        {answer(100, std::vector<uint8_t>(10, 0)), false}, // 'd' of 14 bytes
        {answer(100, std::vector<uint8_t>(12, 0)), false}, // 'd' of 16 bytes
        {answer(115, {}), false},
        {answer(121, {}), false}, // the device's answer to our relay configuration
    };
    for (const auto& c : cases) {
        LogCapture log;
        auto message = Factory::createFromWire(c.frame);
        ASSERT_NE(message, nullptr) << describe(c.frame);
        EXPECT_FALSE(message->valid()) << describe(c.frame);
        EXPECT_EQ(log.lines().size(), c.logs ? 1u : 0u) << describe(c.frame);
    }
}

TEST(MessageFactory, NeverThrowsForAnyTypeByteOrLength) {
    // The many bad frames below would flood the log. The old sink is put back at the end, so
    // nothing in between may leave the test early, which is why the loop uses EXPECT and not
    // ASSERT.
    DiagnosticLog::Sink previous = DiagnosticLog::setSink(DiagnosticLog::discard());
    for (int type = 0; type < 256; ++type) {
        // These include payload sizes that classes accept (1, 3, 8, 11), so the 0xFF bytes get
        // past the length checks and into the field decoding. 255 is the largest value the length
        // byte can hold.
        for (int length : {0, 1, 3, 8, 11, 12, 255}) {
            for (uint8_t kind : {uint8_t{99}, uint8_t{114}, uint8_t{101}}) {
                auto frame = QuorvellaneCommandProtocol::addHeader(std::vector<uint8_t>(length, 0xFF),
                                                                   static_cast<uint8_t>(type), true);
                // Covers the three first bytes in use: 99 for our own requests, 114 for answers
                // and 101 for error frames.
                frame[0] = kind;
                EXPECT_NO_THROW(Factory::createFromWire(frame)) << type << " " << length;
            }
        }
    }
    DiagnosticLog::setSink(std::move(previous));
}

TEST(MessageFactory, CreateForTypeGivesFreshDefaults) {
    EXPECT_EQ(Factory::createForType(0), nullptr);
    EXPECT_EQ(Factory::createForType(200), nullptr);
    auto path = std::dynamic_pointer_cast<QCOutputPath>(Factory::createForType(112));
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->path, QCOutputPath::Output::USB);
    EXPECT_TRUE(path->valid());
    // createForType does make objects for these two types, while createFromWire returns null for
    // them because they cannot be decoded.
    for (uint8_t type : {119, 122}) {
        auto message = Factory::createForType(type);
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(rawValue(message->messageType()), type);
    }
}
