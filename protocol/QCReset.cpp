/*
 * Encodes the reset command as a bare header, with messageType() supplying its type byte.
 */
#include "QCReset.h"

QCReset::QCReset() = default;

QuorvellaneMessageType QCReset::messageType() const {
    return QuorvellaneMessageType::MessageTypeReset;
}

std::vector<uint8_t> QCReset::serialize() {
    return commandFrame({});
}
