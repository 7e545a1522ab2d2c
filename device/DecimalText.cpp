/*
 * Formats a float or double through one template, so a float gets its own shortest digits.
 */
#include "DecimalText.h"

#include <charconv>
#include <cmath>

namespace {

template <typename T> std::string shortest(T value) {
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    // to_chars writes 25.0 as 25, so .0 is added; 1e+20 has an e and stays.
    if (text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return text;
}

} // namespace

std::string DecimalText::of(float value) {
    return shortest(value);
}

std::string DecimalText::of(double value) {
    return shortest(value);
}
