/*
 * Takes the link state from a status answer and refuses to encode one.
 */
#include "QCStatus.h"

#include "QuorvellaneError.h"

QCStatus::QCStatus() = default;

QuorvellaneMessageType QCStatus::messageType() const {
    return QuorvellaneMessageType::MessageTypeStatus;
}

std::vector<uint8_t> QCStatus::serialize() {
    requireValid();
    throw QuorvellaneError::NotImplementedError;
}

bool QCStatus::deserialize(const std::vector<uint8_t>& buffer) {
    if (!acceptFrame(buffer, FrameSize))
        return false;
    // In range because acceptFrame has already required exactly 5 bytes.
    _linkState = buffer[4];
    _valid = true;
    return true;
}
