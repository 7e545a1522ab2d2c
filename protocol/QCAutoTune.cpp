/*
 * Encodes a request from channel and decodes an answer into the two private readings, so decoding
 * leaves channel as it was.
 */
#include "QCAutoTune.h"

#include "WireBytes.h"

QCAutoTune::QCAutoTune() = default;

QuorvellaneMessageType QCAutoTune::messageType() const {
    return QuorvellaneMessageType::MessageTypeAutoTune;
}

std::vector<uint8_t> QCAutoTune::serialize() {
    requireValid();
    return commandFrame({channel});
}

bool QCAutoTune::deserialize(const std::vector<uint8_t>& buffer) {
    if (!acceptFrame(buffer, AnswerFrameSize))
        return false;
    // Offsets count from the frame's start, past the 4-byte header.
    _minThreshold = WireBytes::readFloat(buffer, 4);
    _maxThreshold = WireBytes::readFloat(buffer, 8);
    _valid = true;
    return true;
}
