/*
 * Encodes and decodes the relay settings for short and long hums, six payload bytes for each. Mode
 * bytes are checked and can refuse a frame, while type bytes are masked and cannot.
 */
#include "QCRelayConfig.h"

#include "WireBytes.h"

std::optional<QCRelayConfig::RelayConfigMode> QCRelayConfig::modeFromRaw(uint8_t raw) {
    if (raw > static_cast<uint8_t>(RelayConfigMode::RelayConfigModeToggle))
        return std::nullopt;
    return static_cast<RelayConfigMode>(raw);
}

std::optional<QCRelayConfig::RelayConfigType> QCRelayConfig::typeFromRaw(uint8_t raw) {
    if (raw > static_cast<uint8_t>(RelayConfigType::RelayConfigTypeNC))
        return std::nullopt;
    return static_cast<RelayConfigType>(raw);
}

QCRelayConfig::QCRelayConfig() = default;

QuorvellaneMessageType QCRelayConfig::messageType() const {
    return QuorvellaneMessageType::MessageTypeRelayConfig;
}

std::vector<uint8_t> QCRelayConfig::serialize() {
    requireValid();
    std::vector<uint8_t> payload;
    payload.reserve(PayloadSize);
    // These appends set the wire order, which deserialize repeats as fixed offsets; reorder both
    // together or the halves and pulse limits get mixed up.
    payload.push_back(static_cast<uint8_t>(config_modeShort));
    payload.push_back(static_cast<uint8_t>(config_typeShort));
    WireBytes::appendU16(payload, min_pulse_short);
    WireBytes::appendU16(payload, max_pulse_short);
    payload.push_back(static_cast<uint8_t>(config_modeLong));
    payload.push_back(static_cast<uint8_t>(config_typeLong));
    WireBytes::appendU16(payload, min_pulse_long);
    WireBytes::appendU16(payload, max_pulse_long);
    return commandFrame(payload);
}

bool QCRelayConfig::deserialize(const std::vector<uint8_t>& buffer) {
    if (!acceptFrame(buffer, FrameSize))
        return false;
    // Both modes are decoded before any field is assigned, so a bad long mode does not leave the
    // short half overwritten. Offset 10 is the 4-byte header plus the short half's 6 bytes.
    const auto modeShort = modeFromRaw(buffer[4]);
    const auto modeLong = modeFromRaw(buffer[10]);
    if (!modeShort || !modeLong) {
        // acceptFrame has already passed this frame, so the refusal clears _valid itself and the
        // object does not stay marked valid.
        _valid = false;
        return false;
    }
    config_modeShort = *modeShort;
    // The mask leaves 0 or 1, so typeFromRaw has a value to dereference; a byte of 3 reads as NC.
    config_typeShort = *typeFromRaw(buffer[5] & 1);
    min_pulse_short = WireBytes::readU16(buffer, 6);
    max_pulse_short = WireBytes::readU16(buffer, 8);
    config_modeLong = *modeLong;
    config_typeLong = *typeFromRaw(buffer[11] & 1);
    min_pulse_long = WireBytes::readU16(buffer, 12);
    max_pulse_long = WireBytes::readU16(buffer, 14);
    _valid = true;
    return true;
}
