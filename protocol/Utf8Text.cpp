#include "Utf8Text.h"

size_t Utf8Text::scanSequence(const uint8_t* data, size_t size, size_t pos, bool& valid) {
    const uint8_t lead = data[pos];
    valid = false;
    if (lead < 0x80) {
        valid = true;
        return 1;
    }
    // Number of continuation bytes and the allowed range of the first one (the later ones are
    // always 80..BF). The narrowed first ranges exclude overlong forms, surrogates and code points
    // above U+10FFFF.
    size_t continuations = 0;
    uint8_t low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuations = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuations = 2;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuations = 3;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 1; // 80..C1 and F5..FF never start a sequence
    }
    size_t length = 1;
    for (size_t i = 0; i < continuations; ++i) {
        if (pos + length >= size)
            return length; // cut short: what is there is one ill-formed subpart
        const uint8_t byte = data[pos + length];
        if (byte < low || byte > high)
            return length;
        ++length;
        low = 0x80;
        high = 0xBF;
    }
    valid = true;
    return length;
}

bool Utf8Text::isValid(const uint8_t* data, size_t size) {
    size_t pos = 0;
    while (pos < size) {
        bool valid = false;
        pos += scanSequence(data, size, pos, valid);
        if (!valid)
            return false;
    }
    return true;
}

bool Utf8Text::isValid(std::string_view text) {
    return isValid(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

std::string Utf8Text::decodeLossy(const uint8_t* data, size_t size) {
    std::string text;
    text.reserve(size);
    size_t pos = 0;
    while (pos < size) {
        bool valid = false;
        const size_t length = scanSequence(data, size, pos, valid);
        if (valid)
            text.append(reinterpret_cast<const char*>(data + pos), length);
        else
            text.append(ReplacementCharacter);
        pos += length;
    }
    return text;
}
