/*
 * Pins how text from the settings file becomes truth values and floats, and how floats become text
 * again. Most tests walk a table of inputs and expected results. Two of them use strtof and
 * snprintf as the reference, so they first assert that the numeric locale is "C". The German test
 * switches the locale and compares with fixed values instead, because the C library's own results
 * then follow the decimal comma. ScopedGermanLocale puts the earlier locale back at the end of its
 * scope, which the tests that assert "C" need when they run later in the same process.
 */
#include "SettingsTextConversion.h"
#include "SettingsFileTestSupport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <utility>

using SettingsFileTestSupport::ScopedGermanLocale;

namespace {

struct TruthCase {
    const char* text;
    bool expected;
};

// The entries fix this rule: skip white space, then at most one sign, then zeros; the text is true
// if a digit from 1 to 9 comes next, or if T or Y in either case follows the sign directly. "
// +0001" loses the space, the plus and three zeros and ends at 1, so it is true. "+-1" has a
// second sign, "0x1" stops at x and "0.5" stops at the point, so they are false.
const TruthCase truthCases[] = {
    {"yes", true},     {"Yes", true},   {"1", true},    {"007", true},  {"true", true},   {" +0001", true},
    {"-y", true},      {"Tru", true},   {"  T", true},  {"t", true},    {"Y", true},      {"9", true},
    {"\t\n 5x", true}, {"-0008", true}, {"no", false},  {"0", false},   {"false", false}, {"", false},
    {"000", false},    {"+", false},    {"+-1", false}, {"  ", false},  {"x1", false},    {"0x1", false},
    {"N", false},      {"ja", false},   {"on", false},  {"0.5", false}, {"-", false},
};

TEST(SettingsTextConversion, TruthValueFollowsTheLeadingCharacterRule) {
    for (const TruthCase& c : truthCases)
        EXPECT_EQ(SettingsTextConversion::truthValue(c.text), c.expected) << '"' << c.text << '"';
}

struct NumberCase {
    const char* text;
    float expected;
};

// Whatever follows the longest readable prefix is ignored, and a text without one gives 0. In
// "1e+" the exponent has no digits, so only the 1 counts. "2.5.5" ends before the second point,
// and "0x10" is read as hexadecimal, 16. The expected values are all exact in binary, which is why
// EXPECT_EQ can be used on floats here.
const NumberCase numberCases[] = {
    {"1.5s", 1.5f},  {"abc", 0.0f},       {" 2", 2.0f},        {"1e2", 100.0f}, {".5", 0.5f},
    {"-.5x", -0.5f}, {"  -2e1x", -20.0f}, {"0.50", 0.5f},      {"+3", 3.0f},    {"1,5", 1.0f},
    {"", 0.0f},      {"   ", 0.0f},       {"1e", 1.0f},        {"1e+", 1.0f},   {"-", 0.0f},
    {".", 0.0f},     {"0x10", 16.0f},     {"\t\n0.25", 0.25f}, {"2.5.5", 2.5f}, {"1.25e-1", 0.125f},
};

TEST(SettingsTextConversion, NumericValueReadsTheLongestNumberPrefix) {
    for (const NumberCase& c : numberCases)
        EXPECT_EQ(SettingsTextConversion::numericValue(c.text), c.expected) << '"' << c.text << '"';
}

// Texts beyond ordinary numbers: the result must be exactly what strtof gives in the C locale.
const char* const strtofTexts[] = {
    "inf",    "-INF",  "infinity", "infin",  "nan",          "-nan",     "NaN(123)", "1e999",      "-1e999",
    "1e-999", "1e-40", "0x1.8p1",  "0X1P-2", "3.4028235e38", "16777217", "0.1",      "   +.7e+1q", "1.5s",
};

TEST(SettingsTextConversion, NumericValueAgreesWithStrtofInTheCLocale) {
    // setlocale with a null pointer only asks for the current locale. strtof follows LC_NUMERIC,
    // so under a comma locale the reference itself would be wrong.
    ASSERT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    for (const char* text : strtofTexts) {
        const float expected = std::strtof(text, nullptr);
        const float actual = SettingsTextConversion::numericValue(text);
        // NaN is unequal even to itself, so EXPECT_EQ could not confirm it.
        if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(actual)) << text;
        } else {
            EXPECT_EQ(actual, expected) << text;
        }
    }
    // These three do not lean on strtof: they fix the meaning of the special words, and that an
    // overflow keeps its sign.
    EXPECT_TRUE(std::isinf(SettingsTextConversion::numericValue("inf")));
    EXPECT_LT(SettingsTextConversion::numericValue("-1e999"), 0.0f);
    EXPECT_TRUE(std::isnan(SettingsTextConversion::numericValue("nan")));
}

// Only the prefix counts, not whether a digit follows: "0x" and "-0Xg" are true. The 0 must come
// directly after at most one sign, so "+-0x1", " - 0x1" and "00x1" are false.
TEST(SettingsTextConversion, StartsHexadecimalAfterWhiteSpaceAndSign) {
    const std::pair<const char*, bool> cases[] = {
        {"0x1p1", true}, {"0X10", true},    {" 0x10", true},  {"\t\n-0x1", true}, {"+0x.8p0", true},
        {"0x", true},    {"-0Xg", true},    {"0", false},     {"00x1", false},    {"x0", false},
        {"", false},     {"1.5", false},    {"+-0x1", false}, {"0 x1", false},    {"nan", false},
        {"0.x1", false}, {" - 0x1", false}, {"0b1", false},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(SettingsTextConversion::startsHexadecimal(text), expected) << '"' << text << '"';
}

// Chosen around rounding: 0.125f is an exact tie, while 0.005f and 2.675f are stored slightly
// below their decimal text and so round down, to 0.00 and 2.67. -0.0f keeps its sign in the
// output.
const float formatValues[] = {0.5f,   0.456f, 1.234f, 1.0f,  0.0f,          -0.0f,  0.125f,  0.005f,
                              0.995f, 2.675f, -1.5f,  1e10f, 3.4028235e38f, 1e-30f, 99.999f, 0.1f};

TEST(SettingsTextConversion, FormatNumberMatchesPrintfTwoDecimalsInTheCLocale) {
    ASSERT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    for (float value : formatValues) {
        // The largest float needs 39 digits, a point and two decimals, which fits with room to
        // spare.
        char expected[128];
        std::snprintf(expected, sizeof expected, "%.2f", static_cast<double>(value));
        EXPECT_EQ(SettingsTextConversion::formatNumber(value), expected) << value;
    }
    EXPECT_EQ(SettingsTextConversion::formatNumber(0.456f), "0.46");
    EXPECT_EQ(SettingsTextConversion::formatNumber(0.5f), "0.50");
    EXPECT_EQ(SettingsTextConversion::formatNumber(1.234f), "1.23");
    EXPECT_EQ(SettingsTextConversion::formatNumber(std::numeric_limits<float>::infinity()), "inf");
    EXPECT_EQ(SettingsTextConversion::formatNumber(std::numeric_limits<float>::quiet_NaN()), "nan");
}

// Under a German locale printf writes "0,50" and strtof stops at the point of "1.5"; the
// settings file must not follow the user's locale.
TEST(SettingsTextConversion, GermanLocaleChangesNeitherFormatNorReading) {
    ScopedGermanLocale german;
    if (!german.available())
        QV_SKIP_WITHOUT_LOCALE("de_DE.UTF-8");
    char printed[32];
    // Proves that the C library really uses the comma now. Without this check the expectations
    // below could pass with no locale change at all.
    std::snprintf(printed, sizeof printed, "%.2f", 0.5);
    ASSERT_STREQ(printed, "0,50") << "the locale is not in effect";
    ASSERT_EQ(std::strtof("1.5", nullptr), 1.0f) << "the locale is not in effect";

    EXPECT_EQ(SettingsTextConversion::formatNumber(0.5f), "0.50");
    EXPECT_EQ(SettingsTextConversion::formatNumber(0.456f), "0.46");
    EXPECT_EQ(SettingsTextConversion::numericValue("1.5"), 1.5f);
    EXPECT_EQ(SettingsTextConversion::numericValue("-.5x"), -0.5f);
    // The comma ends the number, so only the leading 0 is read. Turning "0,75" into 0.75 takes
    // withDecimalPoint first.
    EXPECT_EQ(SettingsTextConversion::numericValue("0,75"), 0.0f);
    EXPECT_EQ(SettingsTextConversion::numericValue("2e1"), 20.0f);
    EXPECT_FALSE(SettingsTextConversion::hasNumber(",75")) << "a comma does not start a number here";
    EXPECT_TRUE(SettingsTextConversion::hasNumber(".75"));
    EXPECT_EQ(SettingsTextConversion::withDecimalPoint("0,75"), "0.75");
}

// A number is there when the leading part of the text (after white space) reads as one.
TEST(SettingsTextConversion, HasNumberWhenTheLeadingPartReadsAsOne) {
    // Tells a real zero from unreadable text, since numericValue gives 0 for both "0" and "abc".
    // "0,50" counts because its leading 0 is a number. The bytes of the last entry are negative
    // where char is signed.
    const std::pair<const char*, bool> cases[] = {
        {"0", true},     {" 1.5s", true}, {"-.5", true},  {"+3", true},        {"1e2", true},
        {"0x1p1", true}, {"inf", true},   {"nan", true},  {"\t\n2", true},     {"0,50", true},
        {"", false},     {" ", false},    {"abc", false}, {"-", false},        {".", false},
        {"+.e1", false}, {",5", false},   {"e5", false},  {"\xc3\xb1", false},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(SettingsTextConversion::hasNumber(text), expected) << '"' << text << '"';
}

// A decimal comma followed by a digit, with the number as the file has to write it.
TEST(SettingsTextConversion, WithDecimalPointRewritesADecimalComma) {
    // The result holds the number alone: white space and trailing text go, so "+1,0x" becomes
    // "+1.0". Points before the comma are dropped only as thousands separators, with one to three
    // digits first and exactly three in each later group. "12.345.678,9" therefore passes, while
    // "1234.567,8" and "1.0000,5" give nullopt. A digit is needed on both sides of the comma.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"0,50", "0.50"},
        {"1,5", "1.5"},
        {" \t2,25", "2.25"},
        {"-0,5", "-0.5"},
        {"+1,0x", "+1.0"},
        {"1,5,7", "1.5"},
        {"1.000,5", "1000.5"},
        {"12.345.678,9", "12345678.9"},
        {"1234,5", "1234.5"},
        {"0.5", std::nullopt},
        {"1,x", std::nullopt},
        {"2,", std::nullopt},
        {",5", std::nullopt},
        {"1.5,5", std::nullopt},
        {"1234.567,8", std::nullopt},
        {"1.0000,5", std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"1e3,5", std::nullopt},
        {"0x1,5", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(SettingsTextConversion::withDecimalPoint(text), expected) << '"' << text << '"';
}

} // namespace
