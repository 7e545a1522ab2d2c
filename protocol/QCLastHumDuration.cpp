/*
 * Keeps the last hum's length as a raw count with a source flag, and converts both to and from a
 * three-byte payload.
 */
#include "QCLastHumDuration.h"

#include "WireBytes.h"

QCLastHumDuration::QCLastHumDuration() = default;

QuorvellaneMessageType QCLastHumDuration::messageType() const {
    return QuorvellaneMessageType::MessageTypeLastHumDuration;
}

std::vector<uint8_t> QCLastHumDuration::serialize() {
    requireValid();
    std::vector<uint8_t> payload;
    payload.reserve(PayloadSize);
    WireBytes::appendU16(payload, _duration);
    payload.push_back(_sourceSI ? 1 : 0);
    return commandFrame(payload);
}

bool QCLastHumDuration::deserialize(const std::vector<uint8_t>& buffer) {
    if (!acceptFrame(buffer, FrameSize))
        return false;
    // Stored unscaled; duration() converts on each call, so 37 counts give 1.48 s.
    _duration = WireBytes::readU16(buffer, 4);
    _sourceSI = buffer[6] != 0;
    _valid = true;
    return true;
}
