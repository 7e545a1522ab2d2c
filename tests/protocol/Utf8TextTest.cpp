// The UTF-8 check and the lossy decoding used for the device's version text.
#include "Utf8Text.h"
#include "ByteHelpers.h"

#include <gtest/gtest.h>

namespace {

// Stands for one replaced piece of input, so counting R in an expected text tells how many pieces
// the decoder saw.
const std::string R = "\xEF\xBF\xBD"; // U+FFFD

// Copies by range and not as a C string, so zero bytes stay in the text.
std::string str(const std::vector<uint8_t>& b) {
    return std::string(b.begin(), b.end());
}

// Straightforward encoder for a code point, without any validity check: surrogates and overlong
// forms can be built with it too.
std::vector<uint8_t> encode(uint32_t cp, int length) {
    // The length picks the lead byte, and each byte after it carries 6 bits. For 0x20AC in 3 bytes
    // that gives E2, 82, AC. A length below the shortest one would lose the high bits, so callers
    // start at shortestLength.
    switch (length) {
    case 1:
        return {static_cast<uint8_t>(cp)};
    case 2:
        return {static_cast<uint8_t>(0xC0 | (cp >> 6)), static_cast<uint8_t>(0x80 | (cp & 0x3F))};
    case 3:
        return {static_cast<uint8_t>(0xE0 | (cp >> 12)), static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F)),
                static_cast<uint8_t>(0x80 | (cp & 0x3F))};
    default:
        return {static_cast<uint8_t>(0xF0 | (cp >> 18)), static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F)),
                static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F)), static_cast<uint8_t>(0x80 | (cp & 0x3F))};
    }
}

// The limits follow from the payload bits of each form: 7 bits in one byte, 11 in two, 16 in
// three.
int shortestLength(uint32_t cp) {
    return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

} // namespace

TEST(Utf8Text, ValidityAndReplacementTable) {
    struct Case {
        std::vector<uint8_t> input;
        bool valid;
        std::string lossy;
    };
    // The number of replacements depends on how far a sequence could still have become valid. E2
    // 82 is a proper beginning, so it is replaced as one piece. C0 can never start a sequence, and
    // A0 may not follow ED, so in those rows each byte is replaced on its own.
    const Case cases[] = {
        {{}, true, ""},
        {textBytes("Quorvellane"), true, "Quorvellane"},
        {bytes({0xC3, 0xA4}), true, "\xC3\xA4"},
        {bytes({0xE2, 0x82, 0xAC}), true, "\xE2\x82\xAC"},
        {bytes({0xF0, 0x9F, 0x98, 0x80}), true, "\xF0\x9F\x98\x80"},
        {bytes({0xF4, 0x8F, 0xBF, 0xBF}), true, "\xF4\x8F\xBF\xBF"}, // U+10FFFF
        {bytes({0xED, 0x9F, 0xBF}), true, "\xED\x9F\xBF"},           // U+D7FF
        {bytes({0xEE, 0x80, 0x80}), true, "\xEE\x80\x80"},           // U+E000
        {bytes({0}), true, std::string(1, '\0')},
        {bytes({0xC0, 0x80}), false, R + R},           // overlong NUL
        {bytes({0xC1, 0xBF}), false, R + R},           // overlong
        {bytes({0xE0, 0x80, 0x80}), false, R + R + R}, // overlong
        {bytes({0xF0, 0x80, 0x80, 0x80}), false, R + R + R + R},
        {bytes({0xED, 0xA0, 0x80}), false, R + R + R},           // surrogate
        {bytes({0xF4, 0x90, 0x80, 0x80}), false, R + R + R + R}, // above U+10FFFF
        {bytes({0xF5, 0x80, 0x80, 0x80}), false, R + R + R + R},
        {bytes({0xFF}), false, R},
        {bytes({0x80}), false, R},
        {bytes({0xE2, 0x82}), false, R},            // cut short at the end
        {bytes({0xE2, 0x82, 'A'}), false, R + "A"}, // cut short in the middle
        {bytes({0xF0, 0x9F, 0x98}), false, R},
        {bytes({'a', 0x80, 'b'}), false, "a" + R + "b"},
        // The example of the Unicode standard for replacing maximal subparts.
        {bytes({0x61, 0xF1, 0x80, 0x80, 0xE1, 0x80, 0xC2, 0x62, 0x80, 0x63, 0x80, 0xBF, 0x64}), false,
         "a" + R + R + R + "b" + R + "c" + R + R + "d"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8Text::isValid(c.input.data(), c.input.size()), c.valid) << describe(c.input);
        // The string overload must agree with the one taking pointer and size, also for empty
        // input and a zero byte.
        EXPECT_EQ(Utf8Text::isValid(str(c.input)), c.valid) << describe(c.input);
        const std::string lossy = Utf8Text::decodeLossy(c.input.data(), c.input.size());
        EXPECT_EQ(lossy, c.lossy) << describe(c.input);
        EXPECT_TRUE(Utf8Text::isValid(lossy));
    }
}

TEST(Utf8Text, EveryCodePointInItsShortestFormIsValidAndNothingElseIs) {
    for (uint32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
        const int shortest = shortestLength(cp);
        // The forms longer than the shortest are the overlong ones, which must be refused. U+0041
        // is valid as 41 but not as C1 81.
        for (int length = shortest; length <= 4; ++length) {
            const auto encoded = encode(cp, length);
            const bool expected = !surrogate && length == shortest;
            // A plain if with a return stops at the first wrong code point; one fault in a range
            // could otherwise report thousands of failures.
            if (Utf8Text::isValid(encoded.data(), encoded.size()) != expected) {
                ADD_FAILURE() << "code point " << cp << " in " << length << " bytes: " << describe(encoded);
                return;
            }
            if (expected && Utf8Text::decodeLossy(encoded.data(), encoded.size()) != str(encoded)) {
                ADD_FAILURE() << "changed " << describe(encoded);
                return;
            }
        }
    }
}

TEST(Utf8Text, LossyResultIsAlwaysValidForEveryTwoAndThreeByteInput) {
    // All pairs, and triples whose first byte can start a three- or four-byte sequence.
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            const auto pair = bytes({a, b});
            const auto lossy = Utf8Text::decodeLossy(pair.data(), pair.size());
            ASSERT_TRUE(Utf8Text::isValid(lossy)) << describe(pair);
            // Works in both directions: valid input comes back unchanged, and invalid input must
            // differ from its decoded form.
            ASSERT_EQ(lossy == str(pair), Utf8Text::isValid(pair.data(), pair.size())) << describe(pair);
            // E0 to EF lead three bytes and F0 to F4 lead four. Other first bytes are covered by
            // the pairs alone, which keeps the run short.
            if (a < 0xE0 || a > 0xF4)
                continue;
            // Spans the continuation bytes 80 to BF with 16 values on either side, so both edges
            // of that range are crossed.
            for (int c = 0x70; c < 0xD0; ++c) {
                const auto triple = bytes({a, b, c});
                const auto lossy3 = Utf8Text::decodeLossy(triple.data(), triple.size());
                ASSERT_TRUE(Utf8Text::isValid(lossy3)) << describe(triple);
                ASSERT_EQ(lossy3 == str(triple), Utf8Text::isValid(triple.data(), triple.size()))
                    << describe(triple);
            }
        }
    }
}
