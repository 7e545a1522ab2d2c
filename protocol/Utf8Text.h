#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// UTF-8 checks for texts that come from the device. Well-formed means the sequences of the Unicode
// standard: no overlong forms, no surrogates (U+D800..U+DFFF), nothing above U+10FFFF, no stray
// continuation bytes and no sequence cut short.
class Utf8Text {
public:
    static bool isValid(const uint8_t* data, size_t size);
    static bool isValid(std::string_view text);

    // The text with every ill-formed part replaced by U+FFFD (EF BF BD): one replacement per
    // maximal ill-formed subpart, the practice the Unicode standard recommends (as browsers do).
    // Well-formed input comes back unchanged; the result is always well-formed.
    static std::string decodeLossy(const uint8_t* data, size_t size);

    static constexpr std::string_view ReplacementCharacter = "\xEF\xBF\xBD";

private:
    // How many bytes at data[pos] form one sequence (valid == true), or the length of the maximal
    // ill-formed subpart there (at least 1, valid == false).
    static size_t scanSequence(const uint8_t* data, size_t size, size_t pos, bool& valid);
};
