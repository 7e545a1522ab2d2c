#include "PrintableText.h"

#include <cstdint>
#include <cstdio>

namespace {

// The length of the UTF-8 sequence at `at` and its code point, or 0 when the bytes there are no
// well-formed sequence (overlong forms, surrogates and values above U+10FFFF included).
size_t decode(std::string_view text, size_t at, char32_t& point) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[at + i]); };
    const uint8_t lead = byte(0);
    size_t length = 0;
    char32_t value = 0;
    if (lead < 0x80)
        return point = lead, 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, value = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, value = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, value = lead & 0x07;
    else
        return 0;
    if (at + length > text.size())
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (byte(i) & 0x3F);
    }
    const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
    if (overlong || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
        return 0;
    point = value;
    return length;
}

// The characters that change how a terminal shows what follows, beyond the C0 controls and DEL:
// the C1 controls, the line and paragraph separators, and the direction marks, embeddings,
// overrides and isolates.
bool isControl(char32_t c) {
    return (c >= 0x80 && c <= 0x9F) || c == 0x200E || c == 0x200F || c == 0x2028 || c == 0x2029 ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

void appendHex(std::string& out, const char* format, unsigned value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, format, value);
    out += buffer;
}

} // namespace

std::string PrintableText::escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        char32_t point = 0;
        const size_t length = decode(text, at, point);
        if (length == 0) {
            appendHex(out, "\\x%02X", static_cast<uint8_t>(text[at]));
            ++at;
            continue;
        }
        if (point == '\\')
            out += "\\\\";
        else if (point < 0x20 || point == 0x7F)
            appendHex(out, "\\x%02X", static_cast<unsigned>(point));
        else if (isControl(point))
            appendHex(out, "\\u%04X", static_cast<unsigned>(point));
        else
            out.append(text.substr(at, length));
        at += length;
    }
    return out;
}
