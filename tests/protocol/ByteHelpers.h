/*
 * Builds, joins and prints byte vectors for the protocol tests; describe gives the decimal text
 * used to label a failing case.
 */
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// Byte sequences written as decimal lists, the way the frame tables read.
inline std::vector<uint8_t> bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> out;
    for (int v : values)
        out.push_back(static_cast<uint8_t>(v));
    return out;
}

inline std::vector<uint8_t> concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline std::vector<uint8_t> textBytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

inline std::string describe(const std::vector<uint8_t>& b) {
    std::string s;
    for (uint8_t v : b) {
        // The blank goes in front of each value but the first, so {1, 2} gives "[1 2]" and an
        // empty vector "[]".
        if (!s.empty())
            s += ' ';
        s += std::to_string(v);
    }
    return "[" + s + "]";
}
