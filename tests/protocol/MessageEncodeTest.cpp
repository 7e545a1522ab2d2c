// Encoding: the frame each message builds, and which messages refuse to encode and how.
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
#include "QCReset.h"
#include "QCStatus.h"
#include "QCVersion.h"
#include "QCWriteSettings.h"
#include "QuorvellaneError.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

using Message = std::shared_ptr<QuorvellaneCommand>;

namespace {

// The error a serialize call throws, or none when it returns a frame (stored in `frame`).
std::optional<QuorvellaneError> serializeError(QuorvellaneCommand& message,
                                               std::vector<uint8_t>* frame = nullptr) {
    // The frame is stored only after serialize has returned. On a throw `*frame` keeps what it
    // held before, so callers pass in an empty vector and can tell that nothing was built. Only
    // QuorvellaneError is turned into a value; another exception type leaves this function and
    // fails the calling test.
    try {
        auto result = message.serialize();
        if (frame)
            *frame = result;
        return std::nullopt;
    } catch (QuorvellaneError e) {
        return e;
    }
}

// One row of the table that BuildsTheExpectedFrames and EncodingLogsNothing both walk.
struct EncodeCase {
    const char* name;
    // A function rather than a finished message, so each test builds its own object and no state
    // passes from one test to the other.
    std::function<Message()> build;
    // The whole frame, header included: 99, 98, the type byte, the payload length, then the
    // payload. OutputPath USB is 99, 98, 112, 1, 0: type 112, one payload byte, value 0.
    std::vector<uint8_t> expected;
};

// Puts the 16-bit fields at the ends of their range: 0 gives 0, 0 and 65535 gives 255, 255. The
// mode ShortAndLong becomes the first payload byte, 3.
Message humDurationEdge() {
    auto m = std::make_shared<QCHumDuration>();
    m->detect_mode = QCHumDuration::DetectMode::DetectModeShortAndLong;
    m->min_short = 0;
    m->max_short = 25;
    m->min_long = 25;
    m->max_long = 65535;
    m->hold_on = 4;
    m->hold_off = 0;
    return m;
}

// The ten payload bytes after the mode all differ, so two swapped fields or a swapped byte order
// changes the frame. 0x0102 must come out as 2, 1, low byte first, while hold_on and hold_off take
// one byte each.
Message humDurationDistinct() {
    auto m = std::make_shared<QCHumDuration>();
    m->detect_mode = QCHumDuration::DetectMode::DetectModeShortOnly;
    m->min_short = 0x0102;
    m->max_short = 0x0304;
    m->min_long = 0x0506;
    m->max_long = 0x0708;
    m->hold_on = 9;
    m->hold_off = 10;
    return m;
}

// Each float travels as its four IEEE 754 bytes, lowest first, with apThreshold ahead of
// siThreshold. 1.0f is 0x3F800000 and gives 0, 0, 128, 63. 0.1f has no exact binary form; its
// nearest value 0x3DCCCCCD gives 205, 204, 204, 61.
Message thresholds(float ap, float si) {
    auto m = std::make_shared<QCHumThresholds>();
    m->apThreshold = ap;
    m->siThreshold = si;
    return m;
}

// Each field holds its own place in the payload, 1 to 8, so the expected bytes simply count up.
// The order is modifier before key, key 0 before key 1, short before long.
Message keyboardFields() {
    auto m = std::make_shared<QCKeyboardConfig>();
    m->shortKey0Modifier = 1;
    m->shortKey0 = 2;
    m->shortKey1Modifier = 3;
    m->shortKey1 = 4;
    m->longKey0Modifier = 5;
    m->longKey0 = 6;
    m->longKey1Modifier = 7;
    m->longKey1 = 8;
    return m;
}

// Key codes run the other way round from the 16-bit fields of the other messages: the highest byte
// comes first. 0x01020304 fills shortKey0Modifier, shortKey0, shortKey1Modifier and shortKey1 with
// 1, 2, 3, 4, and 0xA0B0C0D0 gives 160, 176, 192, 208 for the long half.
Message keyboardCodes() {
    auto m = std::make_shared<QCKeyboardConfig>();
    m->setShortKeyCode(0x01020304u);
    m->setLongKeyCode(0xA0B0C0D0u);
    return m;
}

Message outputPath(QCOutputPath::Output path) {
    auto m = std::make_shared<QCOutputPath>();
    m->path = path;
    return m;
}

Message protocolSelect(QCProtocolSelect::CommProtocol proto) {
    auto m = std::make_shared<QCProtocolSelect>();
    m->proto = proto;
    return m;
}

// The request carries just the channel byte. An answer of the same type 116 is longer:
// MessageFactoryTest decodes one with 8 payload bytes.
Message autoTune(uint8_t channel) {
    auto m = std::make_shared<QCAutoTune>();
    m->channel = channel;
    return m;
}

// Mode and type are left alone, so their bytes 1, 0 in the expected frame come from the class
// defaults, Fixed and NO. The pulse of 1000 is 0x03E8 and is sent as 232, 3.
Message relayDefaultsWithPulses() {
    auto m = std::make_shared<QCRelayConfig>();
    m->min_pulse_short = 10;
    m->min_pulse_long = 10;
    m->max_pulse_short = 1000;
    m->max_pulse_long = 1000;
    return m;
}

// The payload is the short block followed by the long block, each as mode, type, minimum pulse,
// maximum pulse. Mode and type differ between the blocks (0, 1 against 2, 0), so mixing up the
// blocks shows in the frame.
Message relayDistinct() {
    auto m = std::make_shared<QCRelayConfig>();
    m->config_modeShort = QCRelayConfig::RelayConfigMode::RelayConfigModeFollow;
    m->config_typeShort = QCRelayConfig::RelayConfigType::RelayConfigTypeNC;
    m->min_pulse_short = 0x0102;
    m->max_pulse_short = 0x0304;
    m->config_modeLong = QCRelayConfig::RelayConfigMode::RelayConfigModeToggle;
    m->config_typeLong = QCRelayConfig::RelayConfigType::RelayConfigTypeNO;
    m->min_pulse_long = 0x0506;
    m->max_pulse_long = 0x0708;
    return m;
}

// The fourth byte of each frame must match the payload that follows: HumDuration has 1 mode byte,
// four 16-bit values and 2 hold bytes, 11 in all; RelayConfig has two blocks of 6, so 12. Messages
// without payload, such as Reset, end after a length of 0. The rows that set no fields pin the
// defaults of a new object, so changing a default in a class changes a frame here.
const EncodeCase encodeCases[] = {
    {"HumDuration edge", humDurationEdge, bytes({99, 98, 100, 11, 3, 0, 0, 25, 0, 25, 0, 255, 255, 4, 0})},
    {"HumDuration defaults", [] { return std::make_shared<QCHumDuration>(); },
     bytes({99, 98, 100, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
    {"HumDuration little-endian", humDurationDistinct,
     bytes({99, 98, 100, 11, 1, 2, 1, 4, 3, 6, 5, 8, 7, 9, 10})},
    {"HumThresholds 1.0 0.5", [] { return thresholds(1.0f, 0.5f); },
     bytes({99, 98, 104, 8, 0, 0, 128, 63, 0, 0, 0, 63})},
    {"HumThresholds -2.5 0.1", [] { return thresholds(-2.5f, 0.1f); },
     bytes({99, 98, 104, 8, 0, 0, 32, 192, 205, 204, 204, 61})},
    {"HumThresholds defaults", [] { return std::make_shared<QCHumThresholds>(); },
     bytes({99, 98, 104, 8, 0, 0, 0, 0, 0, 0, 0, 0})},
    {"KeyboardConfig field order", keyboardFields, bytes({99, 98, 107, 8, 1, 2, 3, 4, 5, 6, 7, 8})},
    {"KeyboardConfig key codes", keyboardCodes, bytes({99, 98, 107, 8, 1, 2, 3, 4, 160, 176, 192, 208})},
    {"LastHumDuration defaults", [] { return std::make_shared<QCLastHumDuration>(); },
     bytes({99, 98, 108, 3, 0, 0, 0})},
    {"OutputPath USB", [] { return outputPath(QCOutputPath::Output::USB); }, bytes({99, 98, 112, 1, 0})},
    {"OutputPath Relay", [] { return outputPath(QCOutputPath::Output::Relay); }, bytes({99, 98, 112, 1, 1})},
    {"ProtocolSelect Gazell", [] { return protocolSelect(QCProtocolSelect::CommProtocol::Gazell); },
     bytes({99, 98, 120, 1, 0})},
    {"ProtocolSelect Bluetooth", [] { return protocolSelect(QCProtocolSelect::CommProtocol::Bluetooth); },
     bytes({99, 98, 120, 1, 1})},
    {"AutoTune channel 2", [] { return autoTune(2); }, bytes({99, 98, 116, 1, 2})},
    {"AutoTune channel 0", [] { return autoTune(0); }, bytes({99, 98, 116, 1, 0})},
    {"WriteSettings", [] { return std::make_shared<QCWriteSettings>(); }, bytes({99, 98, 119, 0})},
    {"Reset", [] { return std::make_shared<QCReset>(); }, bytes({99, 98, 122, 0})},
    {"RelayConfig defaults, pulses 10 and 1000", relayDefaultsWithPulses,
     bytes({99, 98, 121, 12, 1, 0, 10, 0, 232, 3, 1, 0, 10, 0, 232, 3})},
    {"RelayConfig payload order", relayDistinct,
     bytes({99, 98, 121, 12, 0, 1, 2, 1, 4, 3, 2, 0, 6, 5, 8, 7})},
};

} // namespace

TEST(MessageEncode, BuildsTheExpectedFrames) {
    for (const auto& c : encodeCases) {
        auto message = c.build();
        // Declared inside the loop, so a case that throws is compared with an empty vector and not
        // with the frame of the case before it.
        std::vector<uint8_t> frame;
        // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the row's
        // name tells which one failed.
        EXPECT_EQ(serializeError(*message, &frame), std::nullopt) << c.name;
        EXPECT_EQ(frame, c.expected) << c.name << ": got " << describe(frame);
    }
}

TEST(MessageEncode, EncodingLogsNothing) {
    LogCapture log;
    // Building and encoding both happen while the log is captured, so a constructor that logs
    // would fail the test too.
    for (const auto& c : encodeCases)
        c.build()->serialize();
    EXPECT_TRUE(log.lines().empty());
}

// Setting the long code must leave the short half at its default of 0. The four bytes of
// 0x11223344 differ from each other, so each field also proves which byte it received.
TEST(MessageEncode, KeyCodesFillOnlyTheirOwnHalf) {
    QCKeyboardConfig m;
    m.setLongKeyCode(0x11223344u);
    EXPECT_EQ(m.shortKey0Modifier, 0);
    EXPECT_EQ(m.shortKey0, 0);
    EXPECT_EQ(m.shortKey1Modifier, 0);
    EXPECT_EQ(m.shortKey1, 0);
    EXPECT_EQ(m.longKey0Modifier, 0x11);
    EXPECT_EQ(m.longKey0, 0x22);
    EXPECT_EQ(m.longKey1Modifier, 0x33);
    EXPECT_EQ(m.longKey1, 0x44);
}

TEST(MessageEncode, RelayConfigDefaults) {
    QCRelayConfig m;
    EXPECT_EQ(m.config_modeShort, QCRelayConfig::RelayConfigMode::RelayConfigModeFixed);
    EXPECT_EQ(m.config_modeLong, QCRelayConfig::RelayConfigMode::RelayConfigModeFixed);
    EXPECT_EQ(m.config_typeShort, QCRelayConfig::RelayConfigType::RelayConfigTypeNO);
    EXPECT_EQ(m.config_typeLong, QCRelayConfig::RelayConfigType::RelayConfigTypeNO);
    // The mode byte 1 (Fixed) opens each 6-byte block, and the pulses stay 0 until someone sets
    // them. This also fixes the wire value of Fixed, which the enum test at the end does not
    // compare by name.
    EXPECT_EQ(m.serialize(), bytes({99, 98, 121, 12, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}));
}

// What serialize does for a new (valid) message and for one whose valid flag is false.
TEST(MessageEncode, ValidityRulesOfEveryClass) {
    using E = QuorvellaneError;
    struct Case {
        // Except for "base", the name is the class's type byte as a letter: 'd' is 100, the third
        // byte of a HumDuration frame.
        const char* name;
        std::function<Message()> build;
        std::optional<E> whenValid;   // none: encodes
        std::optional<E> whenInvalid; // none: encodes the same frame as when valid
    };
    // Three behaviours appear here. Most classes encode when valid and throw InvalidMessageError
    // when not. The classes h, k, w and z encode whatever the flag says. The base class, s and v
    // have no encoder, yet s and v report InvalidMessageError once the flag is false, so for them
    // the flag counts before the lack of an encoder; the base class gives NotImplementedError both
    // times.
    const Case cases[] = {
        {"base", [] { return std::make_shared<QuorvellaneCommand>(); }, E::NotImplementedError,
         E::NotImplementedError},
        {"d", [] { return std::make_shared<QCHumDuration>(); }, std::nullopt, E::InvalidMessageError},
        {"h", [] { return std::make_shared<QCHumThresholds>(); }, std::nullopt, std::nullopt},
        {"k", [] { return std::make_shared<QCKeyboardConfig>(); }, std::nullopt, std::nullopt},
        {"l", [] { return std::make_shared<QCLastHumDuration>(); }, std::nullopt, E::InvalidMessageError},
        {"p", [] { return std::make_shared<QCOutputPath>(); }, std::nullopt, E::InvalidMessageError},
        {"s", [] { return std::make_shared<QCStatus>(); }, E::NotImplementedError, E::InvalidMessageError},
        {"t", [] { return std::make_shared<QCAutoTune>(); }, std::nullopt, E::InvalidMessageError},
        {"v", [] { return std::make_shared<QCVersion>(); }, E::NotImplementedError, E::InvalidMessageError},
        {"w", [] { return std::make_shared<QCWriteSettings>(); }, std::nullopt, std::nullopt},
        {"x", [] { return std::make_shared<QCProtocolSelect>(); }, std::nullopt, E::InvalidMessageError},
        {"y", [] { return std::make_shared<QCRelayConfig>(); }, std::nullopt, E::InvalidMessageError},
        {"z", [] { return std::make_shared<QCReset>(); }, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        auto message = c.build();
        EXPECT_TRUE(message->valid()) << c.name << ": a new message starts valid";
        std::vector<uint8_t> validFrame;
        EXPECT_EQ(serializeError(*message, &validFrame), c.whenValid) << c.name;
        EXPECT_TRUE(message->valid()) << c.name << ": encoding does not change the flag";

        // Has to come after the checks above, which rely on the flag a new message starts with.
        message->setValid(false);
        std::vector<uint8_t> invalidFrame;
        EXPECT_EQ(serializeError(*message, &invalidFrame), c.whenInvalid) << c.name;
        // Frames are compared only where an invalid message still encodes. In the refusing cases
        // invalidFrame stays empty, so there is nothing to compare.
        if (!c.whenInvalid) {
            EXPECT_EQ(invalidFrame, validFrame) << c.name;
        }
        EXPECT_FALSE(message->valid()) << c.name;
    }
}

// Here the flag is cleared by a real failed decode instead of setValid, which shows that the two
// classes differ in practice as they do in the table above.
TEST(MessageEncode, FailedDecodeBlocksOutputPathButNotThresholds) {
    const auto wrongFrame = bytes({114, 98, 100, 0}); // a 'd' header: wrong type for both
    LogCapture log;

    QCOutputPath path;
    path.path = QCOutputPath::Output::Relay;
    // A frame of the wrong type is reported through the return value and the cleared flag, not
    // through an exception.
    EXPECT_FALSE(path.deserialize(wrongFrame));
    EXPECT_FALSE(path.valid());
    EXPECT_EQ(serializeError(path), QuorvellaneError::InvalidMessageError);

    QCHumThresholds thresholds;
    thresholds.apThreshold = 1.0f;
    EXPECT_FALSE(thresholds.deserialize(wrongFrame));
    EXPECT_FALSE(thresholds.valid());
    // The threshold set before the failed decode is still there: 1.0f as 0, 0, 128, 63, then the
    // default 0.0f. A rejected frame must not overwrite the fields.
    EXPECT_EQ(thresholds.serialize(), bytes({99, 98, 104, 8, 0, 0, 128, 63, 0, 0, 0, 0}));
}

TEST(MessageEncode, BaseAndUndecodedMessagesHaveNoDecoder) {
    const std::function<Message()> builders[] = {
        [] { return std::make_shared<QuorvellaneCommand>(); },
        [] { return std::make_shared<QCWriteSettings>(); },
        [] { return std::make_shared<QCReset>(); },
    };
    for (const auto& build : builders) {
        auto message = build();
        // The header carries the message's own type with an empty payload, so the throw cannot be
        // put down to a frame meant for another class.
        const auto frame = QuorvellaneCommandProtocol::addHeader({}, rawValue(message->messageType()), false);
        // Needed because a deserialize that simply returned would skip the catch block, and the
        // test would pass without having checked anything.
        bool threw = false;
        try {
            message->deserialize(frame);
        } catch (QuorvellaneError e) {
            threw = true;
            EXPECT_EQ(e, QuorvellaneError::NotImplementedError);
        }
        EXPECT_TRUE(threw);
        // Throwing for want of a decoder leaves the message valid, unlike a decode that fails on a
        // bad frame.
        EXPECT_TRUE(message->valid());
    }
}

TEST(MessageEncode, EveryClassReportsItsMessageType) {
    using T = QuorvellaneMessageType;
    // Finished objects are enough here, since the test only reads their type and changes nothing.
    const std::pair<Message, T> cases[] = {
        {std::make_shared<QuorvellaneCommand>(), T::MessageTypeNone},
        {std::make_shared<QCHumDuration>(), T::MessageTypeHumDuration},
        {std::make_shared<QCHumThresholds>(), T::MessageTypeHumThresholds},
        {std::make_shared<QCKeyboardConfig>(), T::MessageTypeKeyboardConfig},
        {std::make_shared<QCLastHumDuration>(), T::MessageTypeLastHumDuration},
        {std::make_shared<QCOutputPath>(), T::MessageTypeOutputPath},
        {std::make_shared<QCStatus>(), T::MessageTypeStatus},
        {std::make_shared<QCAutoTune>(), T::MessageTypeAutoTune},
        {std::make_shared<QCVersion>(), T::MessageTypeVersion},
        {std::make_shared<QCWriteSettings>(), T::MessageTypeWriteSettings},
        {std::make_shared<QCProtocolSelect>(), T::MessageTypeProtocolSelect},
        {std::make_shared<QCRelayConfig>(), T::MessageTypeRelayConfig},
        {std::make_shared<QCReset>(), T::MessageTypeReset},
    };
    // The cast to int makes a failure print the type as a number and not as a character.
    for (const auto& [message, type] : cases)
        EXPECT_EQ(message->messageType(), type) << int(rawValue(type));
}

TEST(MessageEncode, EnumsConvertFromRawBytesOfTheirListOnly) {
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never
    // end.
    for (int raw = 0; raw < 256; ++raw) {
        const auto b = static_cast<uint8_t>(raw);
        // Each limit is the highest listed value: 3 converts and 4 gives no value. This strictness
        // belongs to fromRaw alone; a decoded HumDuration frame with mode byte 7 still ends up as
        // ShortAndLong, as DecodesThePayload in MessageFactoryTest shows.
        EXPECT_EQ(QCHumDuration::fromRaw(b).has_value(), raw <= 3) << raw;
        EXPECT_EQ(QCOutputPath::fromRaw(b).has_value(), raw <= 1) << raw;
        EXPECT_EQ(QCProtocolSelect::fromRaw(b).has_value(), raw <= 1) << raw;
        EXPECT_EQ(QCRelayConfig::modeFromRaw(b).has_value(), raw <= 2) << raw;
        EXPECT_EQ(QCRelayConfig::typeFromRaw(b).has_value(), raw <= 1) << raw;
    }
    // The loop only proves that a value exists; these lines tie the numbers to their names. An
    // optional equals a plain value only if it holds one, so an empty result fails as well.
    EXPECT_EQ(QCHumDuration::fromRaw(3), QCHumDuration::DetectMode::DetectModeShortAndLong);
    EXPECT_EQ(QCHumDuration::fromRaw(2), QCHumDuration::DetectMode::DetectModeLongOnly);
    EXPECT_EQ(QCHumDuration::fromRaw(1), QCHumDuration::DetectMode::DetectModeShortOnly);
    EXPECT_EQ(QCHumDuration::fromRaw(0), QCHumDuration::DetectMode::DetectModeContinuous);
    EXPECT_EQ(QCOutputPath::fromRaw(1), QCOutputPath::Output::Relay);
    EXPECT_EQ(QCProtocolSelect::fromRaw(1), QCProtocolSelect::CommProtocol::Bluetooth);
    EXPECT_EQ(QCRelayConfig::modeFromRaw(2), QCRelayConfig::RelayConfigMode::RelayConfigModeToggle);
    EXPECT_EQ(QCRelayConfig::modeFromRaw(0), QCRelayConfig::RelayConfigMode::RelayConfigModeFollow);
    EXPECT_EQ(QCRelayConfig::typeFromRaw(1), QCRelayConfig::RelayConfigType::RelayConfigTypeNC);
}
