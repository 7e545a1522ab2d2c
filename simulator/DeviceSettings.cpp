/*
 * Turns the settings into the payload bytes of each message type and back. encode() and apply()
 * switch on the same type letters and must lay out the same fields in the same order, since what
 * one writes the other has to read. Multi-byte values pass through the LittleEndian helpers, which
 * work byte by byte and so do not depend on the host's byte order.
 */
#include "DeviceSettings.h"

#include <bit>
#include <cstring>

namespace LittleEndian {

// Low byte first: 37 goes out as 0x25, 0x00.
void putU16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void putFloat(std::vector<uint8_t>& out, float value) {
    // The float's bit pattern is sent, not a rounded number: 0.5 is 0x3F000000 and goes out as 00
    // 00 00 3F.
    const auto bits = std::bit_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>((bits >> shift) & 0xFF));
}

// The caller must have checked that two bytes are there.
uint16_t u16(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

// Needs four readable bytes. Each is widened before the shift, since a byte of 0x80 or more
// shifted by 24 would overflow an int.
float f32(const uint8_t* bytes) {
    const uint32_t bits = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                          (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    return std::bit_cast<float>(bits);
}

} // namespace LittleEndian

namespace {
constexpr uint8_t TypeHumDuration = 'd';
constexpr uint8_t TypeThresholds = 'h';
constexpr uint8_t TypeKeyboard = 'k';
constexpr uint8_t TypeOutputPath = 'p';
constexpr uint8_t TypeProtocol = 'x';
constexpr uint8_t TypeRelay = 'y';
} // namespace

bool DeviceSettings::isSetting(uint8_t messageType) {
    switch (messageType) {
    case TypeHumDuration:
    case TypeThresholds:
    case TypeKeyboard:
    case TypeOutputPath:
    case TypeProtocol:
    case TypeRelay:
        return true;
    default:
        return false;
    }
}

std::vector<uint8_t> DeviceSettings::encode(uint8_t messageType) const {
    std::vector<uint8_t> out;
    switch (messageType) {
    case TypeProtocol:
        out.push_back(proto);
        break;
    case TypeOutputPath:
        out.push_back(output);
        break;
    case TypeHumDuration:
        // One mode byte, four 16-bit durations and two hold bytes make the 11 bytes that apply()
        // asks for.
        out.push_back(hum.detect_mode);
        LittleEndian::putU16(out, hum.min_short);
        LittleEndian::putU16(out, hum.max_short);
        LittleEndian::putU16(out, hum.min_long);
        LittleEndian::putU16(out, hum.max_long);
        out.push_back(hum.hold_on);
        out.push_back(hum.hold_off);
        break;
    case TypeThresholds:
        LittleEndian::putFloat(out, apThreshold);
        LittleEndian::putFloat(out, siThreshold);
        break;
    case TypeKeyboard:
        out.assign(keys.begin(), keys.end());
        break;
    case TypeRelay:
        out.assign(relay.begin(), relay.end());
        break;
    default:
        break;
    }
    return out;
}

bool DeviceSettings::apply(uint8_t messageType, const uint8_t* payload, size_t length) {
    switch (messageType) {
    case TypeProtocol:
        // Only Gazell (0) and Bluetooth (1) exist; anything else is refused.
        if (length != 1 || payload[0] > 1)
            return false;
        proto = payload[0];
        return true;
    case TypeOutputPath:
        // The length is tested first, so an empty payload is refused before payload[0] is read.
        if (length != 1 || payload[0] > 1)
            return false;
        output = payload[0];
        return true;
    case TypeHumDuration:
        // Both checks come before the first assignment, so a refused record leaves no half-changed
        // settings. Only the mode has a range here; the durations are taken as sent.
        if (length != HumDurationSize || payload[0] > 3)
            return false;
        hum.detect_mode = payload[0];
        hum.min_short = LittleEndian::u16(payload + 1);
        hum.max_short = LittleEndian::u16(payload + 3);
        hum.min_long = LittleEndian::u16(payload + 5);
        hum.max_long = LittleEndian::u16(payload + 7);
        hum.hold_on = payload[9];
        hum.hold_off = payload[10];
        return true;
    case TypeThresholds:
        if (length != ThresholdsSize)
            return false;
        apThreshold = LittleEndian::f32(payload);
        siThreshold = LittleEndian::f32(payload + 4);
        return true;
    case TypeKeyboard:
        if (length != KeyboardSize)
            return false;
        std::memcpy(keys.data(), payload, KeyboardSize);
        return true;
    case TypeRelay:
        if (length != RelaySize)
            return false;
        std::memcpy(relay.data(), payload, RelaySize);
        return true;
    default:
        return false;
    }
}
