/*
 * Converts the two channel thresholds to and from consecutive floats in one payload. serialize
 * makes no requireValid call, so a newly built object encodes as two zeros.
 */
#include "QCHumThresholds.h"

#include "WireBytes.h"

QCHumThresholds::QCHumThresholds() = default;

QuorvellaneMessageType QCHumThresholds::messageType() const {
    return QuorvellaneMessageType::MessageTypeHumThresholds;
}

std::vector<uint8_t> QCHumThresholds::serialize() {
    std::vector<uint8_t> payload;
    payload.reserve(PayloadSize);
    WireBytes::appendFloat(payload, apThreshold);
    WireBytes::appendFloat(payload, siThreshold);
    return commandFrame(payload);
}

bool QCHumThresholds::deserialize(const std::vector<uint8_t>& buffer) {
    // A refused frame returns before the assignments, so both thresholds keep their earlier
    // values.
    if (!acceptFrame(buffer, FrameSize))
        return false;
    apThreshold = WireBytes::readFloat(buffer, 4);
    siThreshold = WireBytes::readFloat(buffer, 8);
    _valid = true;
    return true;
}
