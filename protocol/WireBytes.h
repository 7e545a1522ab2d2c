#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

// Payload numbers are little-endian whatever the host's byte order; floats travel as the four
// bytes of their IEEE 754 single-precision pattern, least significant first.
namespace WireBytes {

inline void appendU16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

inline void appendFloat(std::vector<uint8_t>& out, float value) {
    const auto bits = std::bit_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>((bits >> shift) & 0xFF));
}

inline uint16_t readU16(const std::vector<uint8_t>& in, size_t offset) {
    return static_cast<uint16_t>(in[offset] | (in[offset + 1] << 8));
}

inline float readFloat(const std::vector<uint8_t>& in, size_t offset) {
    uint32_t bits = 0;
    for (int i = 3; i >= 0; --i)
        bits = (bits << 8) | in[offset + static_cast<size_t>(i)];
    return std::bit_cast<float>(bits);
}

} // namespace WireBytes
