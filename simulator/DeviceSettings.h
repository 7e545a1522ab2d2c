#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The hum detection record as the device stores it (message 'd'): durations in counts of 40 ms.
struct HumDurationRecord {
    uint8_t detect_mode = 3; // short and long hums
    uint16_t min_short = 0;
    uint16_t max_short = 37; // cutoff of 1.5 s (37 counts of 40 ms, rounded down)
    uint16_t min_long = 37;
    uint16_t max_long = 65535;
    uint8_t hold_on = 4;
    uint8_t hold_off = 0;

    bool operator==(const HumDurationRecord&) const = default;
};

// Everything the device keeps between power cycles once told to store it ('w'). The byte layouts
// are the device's own; this struct encodes and decodes them by hand so that the fake device never
// shares a decoder with the program it talks to.
struct DeviceSettings {
    static constexpr size_t HumDurationSize = 11;
    static constexpr size_t ThresholdsSize = 8;
    static constexpr size_t KeyboardSize = 8;
    static constexpr size_t RelaySize = 12;

    uint8_t proto = 0;  // 'x': 0 Gazell, 1 Bluetooth
    uint8_t output = 0; // 'p': 0 USB, 1 relay
    HumDurationRecord hum;
    float apThreshold = 0.5f; // 'h', first float
    float siThreshold = 0.5f; // 'h', second float
    // 'k': short hum: modifier, key, modifier, key; then the same for a long hum (Space / F1).
    std::array<uint8_t, KeyboardSize> keys{0x00, 0x2C, 0x00, 0x00, 0x00, 0x3A, 0x00, 0x00};
    // 'y', in the layout the program writes: short half (mode, type, min pulse, max pulse), then
    // the long half. Default: both halves fixed, normally open, no pulse limits.
    std::array<uint8_t, RelaySize> relay{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};

    bool operator==(const DeviceSettings&) const = default;

    // The payload with which the device answers a query of this message type, or an empty
    // vector when the type holds no setting.
    std::vector<uint8_t> encode(uint8_t messageType) const;

    // Whether the type is one of the stored settings (x, p, d, h, k, y).
    static bool isSetting(uint8_t messageType);

    // Applies a command payload of a setting type. Returns false, leaving the settings unchanged,
    // when the payload has the wrong length or a value outside the setting's range: the device then
    // refuses the command.
    bool apply(uint8_t messageType, const uint8_t* payload, size_t length);
};

// Little-endian helpers shared by the fake device's encoders and the tests' hand decoding.
namespace LittleEndian {
void putU16(std::vector<uint8_t>& out, uint16_t value);
void putFloat(std::vector<uint8_t>& out, float value);
uint16_t u16(const uint8_t* bytes);
float f32(const uint8_t* bytes);
} // namespace LittleEndian
