/*
 * Splits 32-bit key codes into modifier and key bytes for the short and long hum, and joins them
 * again. The setters and deserialize fill the same eight fields, which serialize and the code
 * getters read, so a decoded frame can be read back as key codes.
 */
#include "QCKeyboardConfig.h"

namespace {

uint8_t byteOf(uint32_t value, int shift) {
    // For 0x0204002B a shift of 24 gives 0x02, 16 gives 0x04, 8 gives 0x00 and 0 gives 0x2B.
    return static_cast<uint8_t>((value >> shift) & 0xFF);
}

// The packing of setShortKeyCode/setLongKeyCode, undone.
uint32_t keyCodeOf(uint8_t modifier0, uint8_t key0, uint8_t modifier1, uint8_t key1) {
    // Each byte is widened to uint32_t before shifting; promoted only to int, a modifier of 0x80
    // or more would reach the sign bit at 24.
    return (uint32_t{modifier0} << 24) | (uint32_t{key0} << 16) | (uint32_t{modifier1} << 8) | uint32_t{key1};
}

} // namespace

QCKeyboardConfig::QCKeyboardConfig() = default;

QuorvellaneMessageType QCKeyboardConfig::messageType() const {
    return QuorvellaneMessageType::MessageTypeKeyboardConfig;
}

void QCKeyboardConfig::setShortKeyCode(uint32_t keyCode) {
    shortKey0Modifier = byteOf(keyCode, 24);
    shortKey0 = byteOf(keyCode, 16);
    shortKey1Modifier = byteOf(keyCode, 8);
    shortKey1 = byteOf(keyCode, 0);
}

uint32_t QCKeyboardConfig::shortKeyCode() const {
    return keyCodeOf(shortKey0Modifier, shortKey0, shortKey1Modifier, shortKey1);
}

uint32_t QCKeyboardConfig::longKeyCode() const {
    return keyCodeOf(longKey0Modifier, longKey0, longKey1Modifier, longKey1);
}

void QCKeyboardConfig::setLongKeyCode(uint32_t keyCode) {
    longKey0Modifier = byteOf(keyCode, 24);
    longKey0 = byteOf(keyCode, 16);
    longKey1Modifier = byteOf(keyCode, 8);
    longKey1 = byteOf(keyCode, 0);
}

std::vector<uint8_t> QCKeyboardConfig::serialize() {
    // The order must match the offsets that deserialize reads, short half first.
    return commandFrame({shortKey0Modifier, shortKey0, shortKey1Modifier, shortKey1, longKey0Modifier,
                         longKey0, longKey1Modifier, longKey1});
}

bool QCKeyboardConfig::deserialize(const std::vector<uint8_t>& buffer) {
    if (!acceptFrame(buffer, FrameSize))
        return false;
    shortKey0Modifier = buffer[4];
    shortKey0 = buffer[5];
    shortKey1Modifier = buffer[6];
    shortKey1 = buffer[7];
    longKey0Modifier = buffer[8];
    longKey0 = buffer[9];
    longKey1Modifier = buffer[10];
    longKey1 = buffer[11];
    _valid = true;
    return true;
}
