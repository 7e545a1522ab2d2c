#include "SettingsTextConversion.h"

#include <charconv>
#include <cstdlib>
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

} // namespace

bool SettingsTextConversion::isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool SettingsTextConversion::truthValue(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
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
    size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    // strtof needs a terminated text; an attribute cannot hold a NUL, and one would end the
    // number there just as it ends strtof's reading.
    const std::string rest(text.substr(i));
    char* end = nullptr;
    const float value = strtof_l(rest.c_str(), &end, cLocale());
    if (end == rest.c_str())
        return 0.0f;
    return value;
}

bool SettingsTextConversion::hasNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    const std::string rest(text.substr(i));
    char* end = nullptr;
    (void)strtof_l(rest.c_str(), &end, cLocale());
    return end != rest.c_str();
}

std::optional<std::string> SettingsTextConversion::withDecimalPoint(std::string_view text) {
    const auto digitAt = [text](size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
    size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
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
    size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    const std::string rest(text.substr(i));
    char* end = nullptr;
    (void)strtof_l(rest.c_str(), &end, cLocale());
    if (end == rest.c_str())
        return false;
    const size_t after = static_cast<size_t>(end - rest.c_str());
    return after + 1 < rest.size() && rest[after] == ',' && rest[after + 1] >= '0' && rest[after + 1] <= '9';
}

bool SettingsTextConversion::startsHexadecimal(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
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
