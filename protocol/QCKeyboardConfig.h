#pragma once

#include "QuorvellaneCommand.h"

#include <cstdint>
#include <vector>

// 'k': the keystrokes sent over the keyboard link for a short and for a long hum; each hum sends up
// to two keystrokes, a modifier byte followed by a key byte. Encodes whatever it holds (no
// validity check).
//
// Payload (8 bytes, frame 12): the eight fields in declaration order.
class QCKeyboardConfig : public QuorvellaneCommand {
public:
    static constexpr size_t PayloadSize = 8;
    static constexpr size_t FrameSize = HeaderSize + PayloadSize;

    QCKeyboardConfig();

    std::vector<uint8_t> serialize() override;
    bool deserialize(const std::vector<uint8_t>& buffer) override;
    QuorvellaneMessageType messageType() const override;

    // Fill one half from a 32-bit key code, most significant byte first: bits 31-24 the first
    // modifier, 23-16 the first key, 15-8 the second modifier, 7-0 the second key.
    void setShortKeyCode(uint32_t keyCode);
    void setLongKeyCode(uint32_t keyCode);
    // The same key codes read back from the fields.
    uint32_t shortKeyCode() const;
    uint32_t longKeyCode() const;

    uint8_t shortKey0Modifier = 0;
    uint8_t shortKey0 = 0;
    uint8_t shortKey1Modifier = 0;
    uint8_t shortKey1 = 0;
    uint8_t longKey0Modifier = 0;
    uint8_t longKey0 = 0;
    uint8_t longKey1Modifier = 0;
    uint8_t longKey1 = 0;
};
