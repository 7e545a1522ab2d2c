// Decoding: payload layouts, masks, fixed frame lengths and what a rejected frame leaves behind.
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
#include "Utf8Text.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <memory>

namespace {

using DetectMode = QCHumDuration::DetectMode;
using Mode = QCRelayConfig::RelayConfigMode;
using Type = QCRelayConfig::RelayConfigType;

// Wraps a payload in a response header, as the device's answer would be: answer(112, {3}) is 114
// 98 112 1 3. The length byte matches the payload up to 255 bytes, so such a frame can only be
// turned down for its type, its total length or its content.
std::vector<uint8_t> answer(uint8_t type, const std::vector<uint8_t>& payload) {
    return QuorvellaneCommandProtocol::addHeader(payload, type, false);
}

// Sets every public field to a value no test frame produces, to see whether a decode touched it.
void fillSentinels(QCHumDuration& m) {
    m.detect_mode = DetectMode::DetectModeLongOnly;
    m.min_short = 1111;
    m.max_short = 2222;
    m.min_long = 3333;
    m.max_long = 4444;
    m.hold_on = 55;
    m.hold_off = 66;
}

// Must list the same values as fillSentinels; a field added to one needs adding to the other. The
// text in what names the case in a failure.
void expectSentinels(const QCHumDuration& m, const std::string& what) {
    EXPECT_EQ(m.detect_mode, DetectMode::DetectModeLongOnly) << what;
    EXPECT_EQ(m.min_short, 1111) << what;
    EXPECT_EQ(m.max_short, 2222) << what;
    EXPECT_EQ(m.min_long, 3333) << what;
    EXPECT_EQ(m.max_long, 4444) << what;
    EXPECT_EQ(m.hold_on, 55) << what;
    EXPECT_EQ(m.hold_off, 66) << what;
}

} // namespace

TEST(MessageDecode, HumDurationFieldsAndLittleEndian) {
    QCHumDuration m;
    // Eleven payload bytes: the mode, four 16-bit values with the low byte first, then the two
    // hold bytes. 44 1 is 44 + 1 * 256 = 300. The two bytes of each pair differ, so a swapped byte
    // order would show.
    ASSERT_TRUE(m.deserialize(answer(100, bytes({7, 44, 1, 2, 1, 4, 3, 6, 5, 9, 10}))));
    EXPECT_TRUE(m.valid());
    EXPECT_EQ(m.detect_mode, DetectMode::DetectModeShortAndLong); // 7 & 3
    EXPECT_EQ(m.min_short, 300);                                  // 44 1
    EXPECT_EQ(m.max_short, 0x0102);
    EXPECT_EQ(m.min_long, 0x0304);
    EXPECT_EQ(m.max_long, 0x0506);
    EXPECT_EQ(m.hold_on, 9);
    EXPECT_EQ(m.hold_off, 10);
}

// Runs all 256 values through the masked fields. For raw 6 the detect mode is 6 & 3 = 2, while
// output path and protocol are 6 & 1 = 0. No value of these bytes makes the decode fail.
TEST(MessageDecode, MasksGiveEveryByteAValue) {
    for (int raw = 0; raw < 256; ++raw) {
        const auto b = static_cast<uint8_t>(raw);
        QCHumDuration d;
        // Only the mode byte varies; the ten zeros bring the payload to the 11 bytes this message
        // requires.
        ASSERT_TRUE(d.deserialize(answer(100, bytes({raw, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}))));
        EXPECT_EQ(static_cast<int>(d.detect_mode), raw & 3) << raw;

        QCOutputPath p;
        // The braces make a one-element vector holding b, not a vector of b elements.
        ASSERT_TRUE(p.deserialize(answer(112, {b})));
        EXPECT_EQ(static_cast<int>(p.path), raw & 1) << raw;

        QCProtocolSelect x;
        ASSERT_TRUE(x.deserialize(answer(120, {b})));
        EXPECT_EQ(static_cast<int>(x.proto), raw & 1) << raw;

        QCStatus s;
        ASSERT_TRUE(s.deserialize(answer(115, {b})));
        EXPECT_EQ(s.linkState(), raw) << "the link state is not masked";
    }
}

TEST(MessageDecode, OneByteAnswers) {
    QCOutputPath p;
    ASSERT_TRUE(p.deserialize(answer(112, bytes({3}))));
    EXPECT_EQ(p.path, QCOutputPath::Output::Relay);

    QCProtocolSelect x;
    // Set to the other value first, so that Gazell afterwards can only come from the decode: 2 & 1
    // = 0.
    x.proto = QCProtocolSelect::CommProtocol::Bluetooth;
    ASSERT_TRUE(x.deserialize(answer(120, bytes({2}))));
    EXPECT_EQ(x.proto, QCProtocolSelect::CommProtocol::Gazell);
}

TEST(MessageDecode, ThresholdsAndAutoTuneFloats) {
    // Two floats, low byte first: 0 0 128 63 is 0x3F800000, which is 1.0f, and 0 0 0 63 is
    // 0x3F000000, which is 0.5f. Both message types share this layout, so one payload serves both.
    const auto payload = bytes({0, 0, 128, 63, 0, 0, 0, 63});
    QCHumThresholds h;
    ASSERT_TRUE(h.deserialize(answer(104, payload)));
    EXPECT_EQ(h.apThreshold, 1.0f);
    EXPECT_EQ(h.siThreshold, 0.5f);

    QCAutoTune t;
    ASSERT_TRUE(t.deserialize(answer(116, payload)));
    EXPECT_EQ(t.minThreshold(), 1.0f);
    EXPECT_EQ(t.maxThreshold(), 0.5f);
    EXPECT_EQ(t.channel, 0) << "the answer does not carry the channel";
}

TEST(MessageDecode, FloatBitPatternsAreCopiedExactly) {
    // -2.5 (C0200000), a NaN with payload bits (7FC00001), the smallest subnormal, -0.0.
    struct Case {
        std::vector<uint8_t> payload;
        uint32_t ap, si;
    };
    // The last row holds the float nearest to 0.1 and the largest finite one.
    const Case cases[] = {
        {bytes({0, 0, 32, 192, 1, 0, 192, 127}), 0xC0200000u, 0x7FC00001u},
        {bytes({1, 0, 0, 0, 0, 0, 0, 128}), 0x00000001u, 0x80000000u},
        {bytes({205, 204, 204, 61, 255, 255, 127, 127}), 0x3DCCCCCDu, 0x7F7FFFFFu},
    };
    for (const auto& c : cases) {
        QCHumThresholds h;
        ASSERT_TRUE(h.deserialize(answer(104, c.payload)));
        // Bits are compared instead of floats because a NaN is not equal to itself and -0.0 equals
        // 0.0, so a float comparison would fail on the first and miss a lost sign on the second.
        EXPECT_EQ(std::bit_cast<uint32_t>(h.apThreshold), c.ap);
        EXPECT_EQ(std::bit_cast<uint32_t>(h.siThreshold), c.si);
        // Encoding gives a command frame, hence 99 in front, with the eight payload bytes
        // unchanged. Any arithmetic or conversion of the values on the way could alter the NaN
        // bits.
        EXPECT_EQ(h.serialize(), concat(bytes({99, 98, 104, 8}), c.payload));

        QCAutoTune t;
        ASSERT_TRUE(t.deserialize(answer(116, c.payload)));
        EXPECT_EQ(std::bit_cast<uint32_t>(t.minThreshold()), c.ap);
        EXPECT_EQ(std::bit_cast<uint32_t>(t.maxThreshold()), c.si);
    }
}

TEST(MessageDecode, KeyboardBytesInOrder) {
    QCKeyboardConfig k;
    ASSERT_TRUE(k.deserialize(answer(107, bytes({1, 2, 3, 4, 5, 6, 7, 8}))));
    // Listed in wire order: short keys before long ones, and each modifier before its key. With
    // the payload 1 to 8 each element must equal its index plus one, so any two swapped fields are
    // noticed.
    const uint8_t got[] = {k.shortKey0Modifier, k.shortKey0, k.shortKey1Modifier, k.shortKey1,
                           k.longKey0Modifier,  k.longKey0,  k.longKey1Modifier,  k.longKey1};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(got[i], i + 1) << i;
}

TEST(MessageDecode, LastHumDuration) {
    struct Case {
        std::vector<uint8_t> payload;
        double seconds;
        bool si;
        std::vector<uint8_t> reencoded; // payload of serialize(): the flag as 0 or 1
    };
    // The first two bytes count steps of 0.04 s, low byte first: 50 0 is 50 * 0.04 = 2.0 s, and 44
    // 1 is 300 * 0.04 = 12.0 s. In the third byte any value other than 0 means true.
    const Case cases[] = {
        {bytes({50, 0, 1}), 2.0, true, bytes({50, 0, 1})},
        {bytes({44, 1, 0}), 12.0, false, bytes({44, 1, 0})},
        {bytes({0, 0, 255}), 0.0, true, bytes({0, 0, 1})},
        {bytes({255, 255, 2}), 65535 * 0.04, true, bytes({255, 255, 1})},
    };
    for (const auto& c : cases) {
        QCLastHumDuration l;
        ASSERT_TRUE(l.deserialize(answer(108, c.payload))) << describe(c.payload);
        // Compared with the small tolerance of EXPECT_DOUBLE_EQ, as 0.04 has no exact binary form
        // and the product may be rounded.
        EXPECT_DOUBLE_EQ(l.duration(), c.seconds) << describe(c.payload);
        EXPECT_EQ(l.sourceIsSI(), c.si) << describe(c.payload);
        // The round trip is not byte for byte: a flag of 255 or 2 is kept as a bool and written
        // back as 1.
        EXPECT_EQ(l.serialize(), concat(bytes({99, 98, 108, 3}), c.reencoded));
    }
    EXPECT_EQ(QCLastHumDuration::period_s, 0.04);
    QCLastHumDuration fresh;
    // Before any decode the duration is zero and the flag false.
    EXPECT_EQ(fresh.duration(), 0.0);
    EXPECT_FALSE(fresh.sourceIsSI());
}

TEST(MessageDecode, Version) {
    struct Case {
        std::vector<uint8_t> payload;
        std::string text;
        bool hadInvalid;
    };
    const std::string ascii15 = "Quorvellane 1.2";
    ASSERT_EQ(ascii15.size(), 15u);
    const std::string longText(255, 'Q');
    // The payload is the text itself, without terminator, from empty up to the 255 bytes one
    // length byte can announce. In the ill-formed rows 0xFF can never occur in UTF-8, 0xC3 lacks
    // its second byte, and ED A0 80 would encode a surrogate; there each of the three bytes gets
    // its own replacement character.
    const Case cases[] = {
        {textBytes(ascii15), ascii15, false},
        {{}, "", false},
        {textBytes(longText), longText, false},
        {textBytes("Quorvellane \xC3\x84 \xE2\x82\xAC"), "Quorvellane \xC3\x84 \xE2\x82\xAC", false},
        // Ill-formed parts become U+FFFD; the message stays valid.
        {bytes({'Q', 'u', 'o', 0xFF, 'x'}), "Quo\xEF\xBF\xBDx", true},
        {bytes({'Q', 0xC3}), "Q\xEF\xBF\xBD", true},
        {bytes({0xED, 0xA0, 0x80}), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", true},
    };
    for (const auto& c : cases) {
        QCVersion v;
        ASSERT_TRUE(v.deserialize(answer(118, c.payload))) << describe(c.payload);
        EXPECT_TRUE(v.valid());
        EXPECT_EQ(v.versionString(), c.text) << describe(c.payload);
        EXPECT_EQ(v.hadInvalidUtf8(), c.hadInvalid) << describe(c.payload);
        // Holds for the ill-formed rows as well: callers get well-formed text whatever arrived,
        // and hadInvalidUtf8 tells them that something was replaced.
        EXPECT_TRUE(Utf8Text::isValid(v.versionString()));
    }
}

TEST(MessageDecode, VersionAcceptsEveryConsistentLengthButNotAnInconsistentOne) {
    QCVersion v;
    ASSERT_TRUE(v.deserialize(answer(118, textBytes("Quorvellane"))));
    LogCapture log;
    // Announces five bytes but carries two. The text of the earlier decode stays while valid()
    // turns false, so a caller has to look at valid() before taking the text as current.
    EXPECT_FALSE(v.deserialize(bytes({114, 98, 118, 5, 'a', 'b'})));
    EXPECT_FALSE(v.valid());
    EXPECT_EQ(v.versionString(), "Quorvellane");
    EXPECT_TRUE(log.contains("Expected total payload length of  5  but got  2"));
}

TEST(MessageDecode, RelayConfigReadsTheLayoutWeWrite) {
    QCRelayConfig y;
    // Six bytes for the short hum, then six for the long one: mode, type, minimum and maximum
    // pulse, the pulses with the low byte first. 2 1 is 0x0102. All four pulse values differ, so
    // mixed-up fields would show, and encoding below must return the same twelve bytes.
    ASSERT_TRUE(y.deserialize(answer(121, bytes({0, 1, 2, 1, 4, 3, 2, 0, 6, 5, 8, 7}))));
    EXPECT_EQ(y.config_modeShort, Mode::RelayConfigModeFollow);
    EXPECT_EQ(y.config_typeShort, Type::RelayConfigTypeNC);
    EXPECT_EQ(y.min_pulse_short, 0x0102);
    EXPECT_EQ(y.max_pulse_short, 0x0304);
    EXPECT_EQ(y.config_modeLong, Mode::RelayConfigModeToggle);
    EXPECT_EQ(y.config_typeLong, Type::RelayConfigTypeNO);
    EXPECT_EQ(y.min_pulse_long, 0x0506);
    EXPECT_EQ(y.max_pulse_long, 0x0708);
    EXPECT_EQ(y.serialize(), bytes({99, 98, 121, 12, 0, 1, 2, 1, 4, 3, 2, 0, 6, 5, 8, 7}));

    // Type bytes are masked with 1.
    ASSERT_TRUE(y.deserialize(answer(121, bytes({1, 3, 0, 0, 0, 0, 1, 254, 0, 0, 0, 0}))));
    // 3 & 1 = 1 gives NC and 254 & 1 = 0 gives NO.
    EXPECT_EQ(y.config_typeShort, Type::RelayConfigTypeNC);
    EXPECT_EQ(y.config_typeLong, Type::RelayConfigTypeNO);
}

TEST(MessageDecode, RelayConfigRejectsAModeOutsideTheList) {
    // Modes are not masked as types are: a value outside the list rejects the whole frame. The
    // first payload has the bad mode in the short half, the second has a good short mode 0 and the
    // bad one, 255, in the long half.
    for (const auto& payload :
         {bytes({3, 0, 9, 9, 9, 9, 0, 0, 9, 9, 9, 9}), bytes({0, 0, 9, 9, 9, 9, 255, 0, 9, 9, 9, 9})}) {
        QCRelayConfig y;
        // A value the payload cannot produce, since its pulses 9 9 would decode to 9 + 9 * 256 =
        // 2313.
        y.min_pulse_short = 77;
        LogCapture log;
        EXPECT_FALSE(y.deserialize(answer(121, payload))) << describe(payload);
        EXPECT_FALSE(y.valid());
        EXPECT_EQ(y.min_pulse_short, 77);
        EXPECT_EQ(y.max_pulse_long, 0);
        // In the second payload the short mode 0 would decode to Follow. That it is still Fixed
        // shows that both modes are checked before any field is written.
        EXPECT_EQ(y.config_modeShort, Mode::RelayConfigModeFixed);
        EXPECT_EQ(y.config_modeLong, Mode::RelayConfigModeFixed);
    }
}

TEST(MessageDecode, CommandFramesDecodeLikeAnswers) {
    QCHumDuration d;
    // Same layout as an answer, only with 99 as kind byte. 255 255 is the largest 16-bit value,
    // 65535, and must not come out negative.
    ASSERT_TRUE(d.deserialize(bytes({99, 98, 100, 11, 3, 0, 0, 25, 0, 25, 0, 255, 255, 4, 0})));
    EXPECT_EQ(d.max_long, 65535);
    EXPECT_EQ(d.hold_on, 4);
}

// Every field of a decoded message as text, to see whether a rejected frame touched any.
static std::string fieldsOf(const QuorvellaneCommand& m) {
    std::string s;
    // Each value ends in a blank, so that neighbouring numbers cannot run together and make
    // different fields look equal.
    auto add = [&s](double v) { s += std::to_string(v) + ' '; };
    // Floats go in as bit patterns because std::to_string prints six decimals. Four bytes of 1
    // form 0x01010101, about 2.4e-38, and four bytes of 2 are just as tiny; both would print as
    // 0.000000 and a changed field would go unnoticed.
    auto addFloat = [&s](float v) { s += std::to_string(std::bit_cast<uint32_t>(v)) + ' '; };
    // A dynamic_cast to the wrong class gives null, so the chain moves on to the next one. A
    // message without a branch here yields an empty string, which the ASSERT_NE in
    // FixedLengthsAreExact reports for types in its table.
    if (auto* d = dynamic_cast<const QCHumDuration*>(&m)) {
        for (double v : {double(d->detect_mode), double(d->min_short), double(d->max_short),
                         double(d->min_long), double(d->max_long), double(d->hold_on), double(d->hold_off)})
            add(v);
    } else if (auto* h = dynamic_cast<const QCHumThresholds*>(&m)) {
        addFloat(h->apThreshold);
        addFloat(h->siThreshold);
    } else if (auto* k = dynamic_cast<const QCKeyboardConfig*>(&m)) {
        for (int v : {k->shortKey0Modifier, k->shortKey0, k->shortKey1Modifier, k->shortKey1,
                      k->longKey0Modifier, k->longKey0, k->longKey1Modifier, k->longKey1})
            add(v);
    } else if (auto* l = dynamic_cast<const QCLastHumDuration*>(&m)) {
        add(l->duration());
        add(l->sourceIsSI());
    } else if (auto* p = dynamic_cast<const QCOutputPath*>(&m)) {
        add(double(p->path));
    } else if (auto* st = dynamic_cast<const QCStatus*>(&m)) {
        add(st->linkState());
    } else if (auto* t = dynamic_cast<const QCAutoTune*>(&m)) {
        // The channel is not part of the answer but is listed too, so a decode that wrote to it
        // would be seen.
        add(t->channel);
        addFloat(t->minThreshold());
        addFloat(t->maxThreshold());
    } else if (auto* x = dynamic_cast<const QCProtocolSelect*>(&m)) {
        add(double(x->proto));
    } else if (auto* y = dynamic_cast<const QCRelayConfig*>(&m)) {
        for (double v : {double(y->config_modeShort), double(y->config_modeLong), double(y->config_typeShort),
                         double(y->config_typeLong), double(y->min_pulse_short), double(y->min_pulse_long),
                         double(y->max_pulse_short), double(y->max_pulse_long)})
            add(v);
    }
    return s;
}

// A consistent header (length byte = bytes that follow) of the wrong total length: rejected
// without a diagnostic line, fields untouched.
TEST(MessageDecode, FixedLengthsAreExact) {
    struct Case {
        const char* name;
        // A factory rather than an object, because each length starts with a new message and the
        // defaults are needed for comparison.
        std::function<std::shared_ptr<QuorvellaneCommand>()> build;
        uint8_t type;
        // Counts the four header bytes too: 11 payload bytes make 15 for "d".
        size_t frameLength;
    };
    const Case cases[] = {
        {"d", [] { return std::make_shared<QCHumDuration>(); }, 100, 15},
        {"h", [] { return std::make_shared<QCHumThresholds>(); }, 104, 12},
        {"k", [] { return std::make_shared<QCKeyboardConfig>(); }, 107, 12},
        {"l", [] { return std::make_shared<QCLastHumDuration>(); }, 108, 7},
        {"p", [] { return std::make_shared<QCOutputPath>(); }, 112, 5},
        {"s", [] { return std::make_shared<QCStatus>(); }, 115, 5},
        {"t", [] { return std::make_shared<QCAutoTune>(); }, 116, 12},
        {"x", [] { return std::make_shared<QCProtocolSelect>(); }, 120, 5},
        {"y", [] { return std::make_shared<QCRelayConfig>(); }, 121, 16},
    };
    for (const auto& c : cases) {
        // Decoded first from a frame of ones, so that the fields differ from their defaults.
        const std::vector<uint8_t> good = answer(c.type, std::vector<uint8_t>(c.frameLength - 4, 1));
        // The bare header, one byte too few, one too many, and 259, the longest frame whose length
        // byte is still right. For the five-byte messages the first two are the same length.
        for (size_t length : {size_t{4}, c.frameLength - 1, c.frameLength + 1, size_t{255 + 4}}) {
            auto message = c.build();
            ASSERT_TRUE(message->deserialize(good)) << c.name;
            const std::string before = fieldsOf(*message);
            // Guards the test itself: if the frame of ones left the fields at their defaults, a
            // decode that reset them would look like one that left them alone.
            ASSERT_NE(before, fieldsOf(*c.build())) << c.name;
            LogCapture log;
            // Filled with 2 because it differs from 1 even in masked fields: 2 & 1 = 0 against 1 &
            // 1 = 1. A partial write therefore changes the text compared below.
            EXPECT_FALSE(message->deserialize(answer(c.type, std::vector<uint8_t>(length - 4, 2))))
                << c.name << " length " << length;
            EXPECT_FALSE(message->valid()) << c.name;
            EXPECT_TRUE(log.lines().empty()) << c.name << ": the length check logs nothing";
            EXPECT_EQ(fieldsOf(*message), before) << c.name << ": fields untouched";
        }
    }
}

TEST(MessageDecode, HumDurationOf14Or16BytesLeavesFieldsUntouched) {
    // One byte either side of the required 15. Payload bytes of 3 would give 0x0303 = 771 in the
    // 16-bit fields, which is none of the sentinels.
    for (size_t length : {size_t{14}, size_t{16}}) {
        QCHumDuration m;
        fillSentinels(m);
        EXPECT_FALSE(m.deserialize(answer(100, std::vector<uint8_t>(length - 4, 3))));
        EXPECT_FALSE(m.valid());
        expectSentinels(m, "length " + std::to_string(length));
    }
}

TEST(MessageDecode, BadHeaderLeavesFieldsUntouchedAndLogsOneLine) {
    struct Case {
        std::vector<uint8_t> frame;
        std::string line;
    };
    const auto payload = bytes({3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    // Each row spoils one thing in an otherwise good 15-byte frame: kind, marker, type, then a
    // length byte of 10 with 11 bytes following. The last row stops before the header is complete.
    const Case cases[] = {
        {concat(bytes({101, 98, 100, 11}), payload),
         "Message type unexpected:  101  command/response/error are  99 114 101"},
        {concat(bytes({114, 120, 100, 11}), payload), "Expected binary message ( 98 ). Got  120"},
        {concat(bytes({114, 98, 104, 11}), payload), "Expected message type  100  , got  104"},
        {concat(bytes({114, 98, 100, 10}), payload), "Expected total payload length of  10  but got  11"},
        {bytes({114, 98}), "Header length was  2  and I expected at least  4"},
    };
    for (const auto& c : cases) {
        QCHumDuration m;
        fillSentinels(m);
        LogCapture log;
        EXPECT_FALSE(m.deserialize(c.frame)) << describe(c.frame);
        EXPECT_FALSE(m.valid());
        expectSentinels(m, describe(c.frame));
        // Comparing the whole list also rules out a second line from the decode after the header
        // check has failed.
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.line});
    }
}

TEST(MessageDecode, RejectedAnswerKeepsEarlierReadOnlyValues) {
    QCStatus s;
    ASSERT_TRUE(s.deserialize(answer(115, bytes({9}))));
    LogCapture log;
    // Turned down for its kind byte 101, although type and length fit. The 0 it carries must not
    // replace the 9.
    EXPECT_FALSE(s.deserialize(bytes({101, 98, 115, 1, 0})));
    EXPECT_FALSE(s.valid());
    EXPECT_EQ(s.linkState(), 9);

    QCLastHumDuration l;
    ASSERT_TRUE(l.deserialize(answer(108, bytes({50, 0, 1}))));
    // This one has a good header but two payload bytes instead of three, so it fails the fixed
    // length. Earlier values survive both kinds of rejection.
    EXPECT_FALSE(l.deserialize(answer(108, bytes({1, 1}))));
    EXPECT_DOUBLE_EQ(l.duration(), 2.0);
    EXPECT_TRUE(l.sourceIsSI());

    QCAutoTune t;
    ASSERT_TRUE(t.deserialize(answer(116, bytes({0, 0, 128, 63, 0, 0, 0, 63}))));
    // One payload byte where eight are needed; the second threshold keeps its 0.5.
    EXPECT_FALSE(t.deserialize(answer(116, bytes({2}))));
    EXPECT_EQ(t.maxThreshold(), 0.5f);
}

TEST(MessageDecode, SuccessAfterFailureMakesTheMessageValidAgain) {
    QCOutputPath p;
    LogCapture log;
    // The header is consistent, with length 0 and nothing after it, but the path byte is missing.
    EXPECT_FALSE(p.deserialize(bytes({114, 98, 112, 0})));
    EXPECT_FALSE(p.valid());
    EXPECT_TRUE(p.deserialize(answer(112, bytes({1}))));
    // valid() follows the latest decode, so one object can be reused for answer after answer
    // without a reset in between.
    EXPECT_TRUE(p.valid());
    EXPECT_EQ(p.serialize(), bytes({99, 98, 112, 1, 1}));
}
