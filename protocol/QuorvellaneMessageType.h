#pragma once

#include <cstdint>
#include <optional>

// The one-byte message type of a frame (header byte 2). Every code but 0 is the ASCII code of a
// lower-case letter.
enum class QuorvellaneMessageType : uint8_t {
    MessageTypeNone = 0,
    MessageTypeHumDuration = 100,     // 'd'
    MessageTypeHumThresholds = 104,   // 'h'
    MessageTypeKeyboardConfig = 107,  // 'k'
    MessageTypeLastHumDuration = 108, // 'l'
    MessageTypeOutputPath = 112,      // 'p'
    MessageTypeStatus = 115,          // 's'
    MessageTypeAutoTune = 116,        // 't'
    MessageTypeVersion = 118,         // 'v'
    MessageTypeWriteSettings = 119,   // 'w'
    MessageTypeProtocolSelect = 120,  // 'x'
    MessageTypeRelayConfig = 121,     // 'y'
    MessageTypeReset = 122,           // 'z'
};

// The case whose raw value is `raw`; no value for a byte that is not one of the codes above.
// 0 converts to MessageTypeNone.
std::optional<QuorvellaneMessageType> messageTypeFromRaw(uint8_t raw);

// The raw byte of a message type, as it travels in header byte 2.
constexpr uint8_t rawValue(QuorvellaneMessageType type) {
    return static_cast<uint8_t>(type);
}
