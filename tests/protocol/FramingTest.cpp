// The frame header: building it, checking it (with its exact diagnostic lines), the message type
// codes and the error names.
#include "ByteHelpers.h"
#include "LogCapture.h"
#include "QuorvellaneCommandProtocol.h"
#include "QuorvellaneError.h"
#include "QuorvellaneMessageType.h"

#include <gtest/gtest.h>

#include <set>

using P = QuorvellaneCommandProtocol;

// Each kind byte is compared both as a letter and as a number: the tests spell frames in decimal,
// so 'c' and 99 must stay the same value.
TEST(FrameConstants, HaveTheirWireValues) {
    EXPECT_EQ(P::HeaderSize, 4);
    EXPECT_EQ(P::CommandByte, 'c');
    EXPECT_EQ(P::ResponseByte, 'r');
    EXPECT_EQ(P::ErrorByte, 'e');
    EXPECT_EQ(P::CommandByte, 99);
    EXPECT_EQ(P::ResponseByte, 114);
    EXPECT_EQ(P::ErrorByte, 101);
}

// The flag picks the kind byte, 99 for a command and 114 for a response; then come the marker 98,
// the type, the payload length and the payload. Payload {2} of type 116 as a command gives 99 98
// 116 1 2. Type 0 is put in the header like the others.
TEST(AddHeader, BuildsHeaderThenPayload) {
    struct Case {
        std::vector<uint8_t> payload;
        uint8_t type;
        bool isCommand;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {{}, 118, true, bytes({99, 98, 118, 0})},
        {bytes({2}), 116, true, bytes({99, 98, 116, 1, 2})},
        {bytes({1, 2, 3}), 100, false, bytes({114, 98, 100, 3, 1, 2, 3})},
        {bytes({0, 255}), 0, true, bytes({99, 98, 0, 2, 0, 255})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(P::addHeader(c.payload, c.type, c.isCommand), c.expected) << describe(c.payload);
    }
}

// The length byte wraps while the payload is still appended whole: 255 bytes give 255, 256 give 0
// and 300 give 44 in a frame of 304 bytes. Beyond 255 bytes the length byte therefore no longer
// tells the real size.
TEST(AddHeader, LengthByteIsPayloadLengthModulo256) {
    for (size_t size : {size_t{255}, size_t{256}, size_t{300}}) {
        const std::vector<uint8_t> payload(size, 7);
        const auto frame = P::addHeader(payload, 100, true);
        // Asserted rather than expected, because the next two checks index into the frame and
        // compare the payload from offset 4.
        ASSERT_EQ(frame.size(), size + 4);
        EXPECT_EQ(frame[3], size % 256);
        EXPECT_TRUE(std::equal(payload.begin(), payload.end(), frame.begin() + 4));
    }
}

TEST(QueryFrame, IsTheEmptyCommandFrame) {
    // The same bytes in hexadecimal: 99 98 118 0. A query is a command header with length 0 and
    // nothing after it.
    EXPECT_EQ(P::queryFrame(118), bytes({0x63, 0x62, 0x76, 0x00}));
    EXPECT_EQ(P::queryFrame(115), bytes({99, 98, 115, 0}));
}

// The diagnostic line of each failed check: its items joined by single spaces, each text item
// keeping its own blanks.
TEST(VerifyHeader, EachFailureLogsItsExactLine) {
    struct Case {
        std::vector<uint8_t> buffer;
        uint8_t type;
        std::string line;
    };
    // The rows follow the order of the checks: size, kind, marker, type, length. Doubled blanks in
    // the expected lines are intended, since an item such as "Header length was " ends in a blank
    // and the joining space comes on top. The last rows announce more or fewer payload bytes than
    // follow, such as 3 announced and 4 present.
    const Case cases[] = {
        {bytes({99, 98, 118}), 118, "Header length was  3  and I expected at least  4"},
        {{}, 118, "Header length was  0  and I expected at least  4"},
        {bytes({101, 98, 115, 1, 0}), 115,
         "Message type unexpected:  101  command/response/error are  99 114 101"},
        {bytes({0, 98, 115, 0}), 115, "Message type unexpected:  0  command/response/error are  99 114 101"},
        {bytes({114, 120, 115, 1, 0}), 115, "Expected binary message ( 98 ). Got  120"},
        {bytes({99, 66, 115, 1, 0}), 115, "Expected binary message ( 98 ). Got  66"},
        {bytes({99, 98, 100, 0}), 115, "Expected message type  115  , got  100"},
        {bytes({114, 98, 0, 0}), 118, "Expected message type  118  , got  0"},
        {bytes({114, 98, 100, 3, 1, 2, 3, 4}), 100, "Expected total payload length of  3  but got  4"},
        {bytes({114, 98, 100, 3, 1, 2}), 100, "Expected total payload length of  3  but got  2"},
        {bytes({114, 98, 118, 255}), 118, "Expected total payload length of  255  but got  0"},
    };
    for (const auto& c : cases) {
        // A new capture for each row, since the comparison below wants exactly one line.
        LogCapture log;
        EXPECT_FALSE(P::verifyHeader(c.buffer, c.type)) << describe(c.buffer);
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.line}) << describe(c.buffer);
    }
}

TEST(VerifyHeader, FirstFailingCheckEndsTheCheck) {
    // Wrong kind, wrong marker, wrong type and wrong length at once: only the kind is reported.
    LogCapture log;
    EXPECT_FALSE(P::verifyHeader(bytes({101, 0, 0, 9}), 115));
    // The count shows that the three later checks, which this frame would fail too, added no lines
    // of their own.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.containsPrefix("Message type unexpected: "));
}

TEST(VerifyHeader, AcceptsCommandAndResponseFramesOfExactLength) {
    const std::vector<std::vector<uint8_t>> frames = {
        bytes({99, 98, 115, 1, 0}),
        bytes({114, 98, 115, 1, 0}),
        bytes({114, 98, 118, 0}),
        concat(bytes({114, 98, 118, 255}), std::vector<uint8_t>(255, 'Q')),
    };
    for (const auto& frame : frames) {
        LogCapture log;
        // The expected type is taken from the frame itself, so the type check passes for each row
        // and the result depends on kind, marker and length.
        EXPECT_TRUE(P::verifyHeader(frame, frame[2])) << describe(frame);
        EXPECT_TRUE(log.lines().empty());
    }
}

TEST(VerifyHeader, ErrorFramesNeverPass) {
    LogCapture log;
    // Marker, type and length are all right here, so the kind byte 101 alone causes the rejection.
    EXPECT_FALSE(P::verifyHeader(bytes({P::ErrorByte, 98, 100, 0}), 100));
    EXPECT_TRUE(log.contains("Message type unexpected:  101  command/response/error are  99 114 101"));
}

TEST(MessageType, ConvertsExactlyTheCodesOfTheTable) {
    struct Case {
        char letter;
        QuorvellaneMessageType type;
    };
    using T = QuorvellaneMessageType;
    const Case cases[] = {
        {'d', T::MessageTypeHumDuration},    {'h', T::MessageTypeHumThresholds},
        {'k', T::MessageTypeKeyboardConfig}, {'l', T::MessageTypeLastHumDuration},
        {'p', T::MessageTypeOutputPath},     {'s', T::MessageTypeStatus},
        {'t', T::MessageTypeAutoTune},       {'v', T::MessageTypeVersion},
        {'w', T::MessageTypeWriteSettings},  {'x', T::MessageTypeProtocolSelect},
        {'y', T::MessageTypeRelayConfig},    {'z', T::MessageTypeReset},
        {'\0', T::MessageTypeNone},
    };
    // Collects the 13 codes of the table, so that the loop below can demand an empty result for
    // the other 243 byte values. A new message type needs a row here, or that loop fails on its
    // code.
    std::set<int> known;
    for (const auto& c : cases) {
        const auto raw = static_cast<uint8_t>(c.letter);
        EXPECT_EQ(rawValue(c.type), raw);
        EXPECT_EQ(messageTypeFromRaw(raw), c.type) << int(raw);
        known.insert(raw);
    }
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never
    // end.
    for (int raw = 0; raw < 256; ++raw) {
        if (!known.count(raw)) {
            EXPECT_FALSE(messageTypeFromRaw(static_cast<uint8_t>(raw)).has_value()) << raw;
        }
    }
}

TEST(QuorvellaneErrorTest, IsThrownAndCaughtByValueAndNamed) {
    struct Case {
        QuorvellaneError error;
        int order;
        const char* name;
    };
    const Case cases[] = {
        {QuorvellaneError::NotImplementedError, 0, "NotImplementedError"},
        {QuorvellaneError::InvalidMessageError, 1, "InvalidMessageError"},
        {QuorvellaneError::NoConnectionError, 2, "NoConnectionError"},
    };
    for (const auto& c : cases) {
        // The numeric values are fixed as well as the names, so reordering the enumerators breaks
        // this check.
        EXPECT_EQ(static_cast<int>(c.error), c.order);
        EXPECT_STREQ(toString(c.error), c.name);
        try {
            throw c.error;
        } catch (QuorvellaneError e) {
            EXPECT_EQ(e, c.error);
        }
    }
    // 42 is none of the values above and shows the fallback name for a number without an
    // enumerator.
    EXPECT_STREQ(toString(static_cast<QuorvellaneError>(42)), "UnknownError");
}
