/*
 * Turns a version answer into text that is well-formed UTF-8 whatever bytes the device sent.
 */
#include "QCVersion.h"

#include "QuorvellaneError.h"
#include "Utf8Text.h"

QCVersion::QCVersion() = default;

QuorvellaneMessageType QCVersion::messageType() const {
    return QuorvellaneMessageType::MessageTypeVersion;
}

std::vector<uint8_t> QCVersion::serialize() {
    requireValid();
    throw QuorvellaneError::NotImplementedError;
}

bool QCVersion::deserialize(const std::vector<uint8_t>& buffer) {
    // No exact length is asked for, so an empty text passes too: a 4-byte frame gives size 0 and
    // an empty string.
    if (!acceptFrame(buffer, std::nullopt))
        return false;
    const uint8_t* text = buffer.data() + HeaderSize;
    const size_t size = buffer.size() - HeaderSize;
    _hadInvalidUtf8 = !Utf8Text::isValid(text, size);
    _versionString = Utf8Text::decodeLossy(text, size);
    _valid = true;
    return true;
}
