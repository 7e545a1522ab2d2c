#include "CueScript.h"

#include <charconv>

namespace {

constexpr std::string_view Blanks = " \t\r";

std::string_view trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(Blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(Blanks) - first + 1);
}

// Digits, optionally a point and more digits ("2", "0.4", "1.25"), nothing else; from_chars alone
// would also take exponents, signs in the exponent, "inf" and "nan".
bool plainDecimal(std::string_view text) {
    size_t digits = 0;
    size_t points = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.' && ++points == 1)
            continue;
        else
            return false;
    }
    return digits > 0 && text.front() != '.' && text.back() != '.';
}

std::optional<Cue::Kind> kindNamed(std::string_view word) {
    if (word == "hum")
        return Cue::Kind::hum;
    if (word == "quiet")
        return Cue::Kind::quiet;
    if (word == "noise")
        return Cue::Kind::noise;
    return std::nullopt;
}

CueLine bad(std::string error) {
    CueLine line;
    line.result = CueLine::Result::bad;
    line.error = std::move(error);
    return line;
}

} // namespace

namespace CueScript {

std::string accepted() {
    return "hum, quiet or noise and seconds, e.g. hum 0.4";
}

CueLine parseLine(std::string_view text) {
    if (const size_t hash = text.find('#'); hash != std::string_view::npos)
        text = text.substr(0, hash);
    text = trimmed(text);
    if (text.empty())
        return {};
    const size_t gap = text.find_first_of(Blanks);
    const std::string_view word = text.substr(0, gap);
    const std::optional<Cue::Kind> kind = kindNamed(word);
    if (!kind)
        return bad("\"" + std::string(word) + "\" is not a cue");
    if (gap == std::string_view::npos)
        return bad("\"" + std::string(word) + "\" needs its seconds");
    const std::string_view number = trimmed(text.substr(gap));
    double seconds = 0.0;
    if (!plainDecimal(number) ||
        std::from_chars(number.data(), number.data() + number.size(), seconds).ec != std::errc{})
        return bad("\"" + std::string(number) + "\" is not a number of seconds");
    if (seconds <= 0.0 || seconds > HumCues::LongestCue)
        return bad("the seconds must be more than 0 and at most 86400, not " + std::string(number));
    CueLine line;
    line.result = CueLine::Result::cue;
    line.cue = Cue{*kind, seconds};
    return line;
}

std::string lineError(size_t lineNumber, const CueLine& line) {
    return "script line " + std::to_string(lineNumber) + ": " + line.error + " (taken: " + accepted() + ")";
}

} // namespace CueScript
