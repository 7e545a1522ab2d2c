#include "SettingsTextConversion.h"

#include <charconv>
#include <cstdlib>
#include <optional>
#include <string>
#include <locale.h>
#if defined(__APPLE__)
#include <xlocale.h>
#endif

namespace {

// The C locale as an object of its own, so that strtof_l reads a point as the decimal separator
// whatever setlocale the program (or Qt at start-up) has made. Created once, never freed.
locale_t cLocale() {
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// Where the text begins after its leading white space.
size_t firstNonSpace(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && SettingsTextConversion::isSpace(text[i]))
        ++i;
    return i;
}

// The number that strtof reads at the start of the text (after leading white space) in the C
// locale, and where in the text it ends; none when no number is there.
struct LeadingNumber {
    float value;
    size_t end;
};

std::optional<LeadingNumber> leadingNumber(std::string_view text) {
    const size_t start = firstNonSpace(text);
    // strtof needs a terminated text; an attribute cannot hold a NUL, and one would end the
    // number there just as it ends strtof's reading.
    const std::string rest(text.substr(start));
    char* end = nullptr;
    const float value = strtof_l(rest.c_str(), &end, cLocale());
    if (end == rest.c_str())
        return std::nullopt;
    return LeadingNumber{value, start + static_cast<size_t>(end - rest.c_str())};
}

} // namespace

bool SettingsTextConversion::isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool SettingsTextConversion::truthValue(std::string_view text) {
    size_t i = firstNonSpace(text);
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    while (i < text.size() && text[i] == '0')
        ++i;
    if (i == text.size())
        return false;
    const char c = text[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

float SettingsTextConversion::numericValue(std::string_view text) {
    const std::optional<LeadingNumber> number = leadingNumber(text);
    return number ? number->value : 0.0f;
}

bool SettingsTextConversion::hasNumber(std::string_view text) {
    return leadingNumber(text).has_value();
}

std::optional<std::string> SettingsTextConversion::withDecimalPoint(std::string_view text) {
    const auto digitAt = [text](size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
    size_t i = firstNonSpace(text);
    std::string number;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        number += text[i++];
    // The whole part: digits, or one to three digits followed by groups of a point and three
    // digits (1.000.000).
    const size_t start = i;
    while (digitAt(i))
        number += text[i++];
    if (i == start)
        return std::nullopt;
    const bool grouped = i - start <= 3;
    while (grouped && i < text.size() && text[i] == '.' && digitAt(i + 1) && digitAt(i + 2) &&
           digitAt(i + 3) && !digitAt(i + 4)) {
        number.append(text.substr(i + 1, 3));
        i += 4;
    }
    if (i >= text.size() || text[i] != ',' || !digitAt(i + 1))
        return std::nullopt;
    number += '.';
    for (++i; digitAt(i); ++i)
        number += text[i];
    return number;
}

bool SettingsTextConversion::numberGoesOnWithComma(std::string_view text) {
    const std::optional<LeadingNumber> number = leadingNumber(text);
    if (!number)
        return false;
    const size_t after = number->end;
    return after + 1 < text.size() && text[after] == ',' && text[after + 1] >= '0' && text[after + 1] <= '9';
}

bool SettingsTextConversion::startsHexadecimal(std::string_view text) {
    size_t i = firstNonSpace(text);
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    return text.size() - i >= 2 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X');
}

std::string SettingsTextConversion::formatNumber(float value) {
    // Like printf, the float is widened to double and rounded exactly to two decimals.
    char buffer[512];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                      std::chars_format::fixed, 2);
    return std::string(buffer, result.ptr);
}
