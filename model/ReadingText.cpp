/*
 * Turns clarity values and durations into display text, with std::to_chars supplying two decimals
 * and a point independently of the locale.
 */
#include "ReadingText.h"

#include <charconv>

namespace ReadingText {

std::string twoDecimals(double value) {
    // The largest finite double takes 309 digits plus sign, point and two decimals, 313 characters
    // in all.
    char buffer[400]; // room for the largest double in fixed notation
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    if (ec != std::errc())
        return std::string();
    return std::string(buffer, end);
}

std::string clarityOnPageScale(float clarity) {
    return twoDecimals(static_cast<double>(clarity * 10.0f));
}

std::string clarityOnPageScale(double clarity) {
    return twoDecimals(clarity * 10.0);
}

std::string clarityOnFileScale(double clarity) {
    return twoDecimals(clarity);
}

std::string secondsText(double seconds) {
    return twoDecimals(seconds) + "s";
}

} // namespace ReadingText
