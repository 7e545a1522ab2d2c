/*
 * Packs the hum detection settings into a payload and unpacks the same layout from a received
 * frame. serialize goes through requireValid before it builds anything, and deserialize sets
 * _valid after filling the fields.
 */
#include "QCHumDuration.h"

#include "WireBytes.h"

std::optional<QCHumDuration::DetectMode> QCHumDuration::fromRaw(uint8_t raw) {
    if (raw > static_cast<uint8_t>(DetectMode::DetectModeShortAndLong))
        return std::nullopt;
    return static_cast<DetectMode>(raw);
}

QCHumDuration::QCHumDuration() = default;

QuorvellaneMessageType QCHumDuration::messageType() const {
    return QuorvellaneMessageType::MessageTypeHumDuration;
}

std::vector<uint8_t> QCHumDuration::serialize() {
    requireValid();
    std::vector<uint8_t> payload;
    payload.reserve(PayloadSize);
    // deserialize reads by fixed offsets, so a change to this append order needs the same change
    // there.
    payload.push_back(static_cast<uint8_t>(detect_mode));
    WireBytes::appendU16(payload, min_short);
    WireBytes::appendU16(payload, max_short);
    WireBytes::appendU16(payload, min_long);
    WireBytes::appendU16(payload, max_long);
    payload.push_back(hold_on);
    payload.push_back(hold_off);
    return commandFrame(payload);
}

bool QCHumDuration::deserialize(const std::vector<uint8_t>& buffer) {
    if (!acceptFrame(buffer, FrameSize))
        return false;
    // Masking leaves 0 to 3, which are all modes, so the dereference has a value: a byte of 6
    // reads as 2, long only.
    detect_mode = *fromRaw(buffer[4] & 3);
    min_short = WireBytes::readU16(buffer, 5);
    max_short = WireBytes::readU16(buffer, 7);
    min_long = WireBytes::readU16(buffer, 9);
    max_long = WireBytes::readU16(buffer, 11);
    hold_on = buffer[13];
    hold_off = buffer[14];
    _valid = true;
    return true;
}
