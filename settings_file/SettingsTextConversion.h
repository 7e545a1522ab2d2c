#pragma once

#include <optional>
#include <string>
#include <string_view>

// The text conversions of the settings file. None of them depends on the process locale: the
// program runs with the user's locale, and a file written under a German locale must still say
// "0.50" and load anywhere.
struct SettingsTextConversion {
    // The truth value of an attribute text: after leading white space, an optional sign and any
    // leading zeros, true when the next character is Y, y, T, t or a digit 1 to 9. Everything
    // after that character is ignored; an empty text is false.
    static bool truthValue(std::string_view text);

    // The numeric value of an attribute text: leading white space is skipped and the longest
    // prefix that strtof accepts in the C locale is read (decimal or hexadecimal numbers, "inf",
    // "infinity", "nan"); 0 when there is none. Out-of-range values become what strtof gives
    // (infinity or a value near zero).
    static float numericValue(std::string_view text);

    // True when numericValue finds a number at the start of the text (after leading white space).
    static bool hasNumber(std::string_view text);

    // A number written with a decimal comma, as a German user writes it: after leading white
    // space and an optional sign, digits (or one to three digits and groups of a point and three
    // digits, the points read as thousands separators), a comma and a digit. The same number with
    // a decimal point ("0,50" is "0.50", "-1.000,5" is "-1000.5"), up to the last digit after the
    // comma; none for any other text ("1,x", "1.5,5", "2,").
    static std::optional<std::string> withDecimalPoint(std::string_view text);

    // True when the number numericValue reads at the start of the text goes on with a comma and a
    // digit ("1.5,5", "0,50"): the text holds a decimal comma, and the number read is not the one
    // meant.
    static bool numberGoesOnWithComma(std::string_view text);

    // True when the text, after leading white space and an optional sign, begins with "0x" or
    // "0X": the form in which numericValue reads a hexadecimal number.
    static bool startsHexadecimal(std::string_view text);

    // A number as the file stores it: two decimals with a point, like "%.2f" in the C locale.
    static std::string formatNumber(float value);

    // The white space that both conversions skip (the C locale's isspace).
    static bool isSpace(char c);
};
