// Outside text on a terminal: every control character escaped, every other character kept.
#include "PrintableText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the escaping in two ways: a table pairs each input with the exact text expected, and a
// final test feeds in all 256 byte values and checks only that no control byte comes out. The
// table's rows reach the parameterized test through the suite instantiation, so a new row needs no
// other change.
struct Case {
    const char* what;
    std::string text;
    std::string shown;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.what;
}

class PrintableTextCases : public testing::TestWithParam<Case> {};

TEST_P(PrintableTextCases, EscapesControlsAndKeepsTheRest) {
    EXPECT_EQ(PrintableText::escaped(GetParam().text), GetParam().shown);
}

// A literal is split where a hex digit follows an escape: "\x9B2" would read as one escape. The
// explicit length 3 keeps the leading NUL, which would otherwise end the string.
const Case cases[] = {
    {"plain text", "Quorvellane 1.1M", "Quorvellane 1.1M"},
    {"empty", "", ""},
    {"letters beyond ASCII", "Quorvellane \xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", "Quorvellane \xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80"},
    {"a screen clear and a bell", "Quorvellane\x1B[2J\x07", "Quorvellane\\x1B[2J\\x07"},
    {"line breaks and tabs", "a\nb\rc\td", "a\\x0Ab\\x0Dc\\x09d"},
    {"the first and the last C0 control, and DEL", std::string("\x00\x1F\x7F", 3), "\\x00\\x1F\\x7F"},
    {"a backslash, so that no escape can be faked", "a\\x1Bb", "a\\\\x1Bb"},
    {"C1 controls (CSI and the string terminator)", "\xC2\x9B" "2J\xC2\x9C", "\\u009B2J\\u009C"},
    {"the line and paragraph separators", "a\xE2\x80\xA8" "b\xE2\x80\xA9", "a\\u2028b\\u2029"},
    {"direction overrides, marks and isolates", "\xE2\x80\xAE" "abc\xE2\x80\x8F\xE2\x81\xA6",
     "\\u202Eabc\\u200F\\u2066"},
    {"no-break space and soft hyphen are printable", "a\xC2\xA0" "b\xC2\xAD", "a\xC2\xA0" "b\xC2\xAD"},
    {"bytes that are no UTF-8", "a\xFF\xC0\x80z", "a\\xFF\\xC0\\x80z"},
    {"a sequence cut at the end", "ab\xE2\x82", "ab\\xE2\\x82"},
    {"an encoded surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
    {"an overlong form of ESC", "\xC0\x9B", "\\xC0\\x9B"},
    {"above U+10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
};

INSTANTIATE_TEST_SUITE_P(PrintableText, PrintableTextCases, testing::ValuesIn(cases));

// Whatever comes in, what goes out holds no byte below 0x20 and no DEL.
TEST(PrintableText, NoByteValueGetsThroughAsAControl) {
    std::string every;
    // In ascending order no lead byte is followed by a continuation byte, so bytes from 0x80 up
    // form no valid UTF-8 here.
    for (int b = 0; b < 256; ++b)
        every.push_back(static_cast<char>(b));
    const std::string shown = PrintableText::escaped(every);
    for (const char c : shown) {
        // Where char is signed, 0x80 and above would compare as negative.
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << "byte " << static_cast<int>(byte);
    }
}

} // namespace
