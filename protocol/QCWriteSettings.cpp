/*
 * Encodes the store request as a bare header, since commandFrame gets an empty payload.
 */
#include "QCWriteSettings.h"

QCWriteSettings::QCWriteSettings() = default;

QuorvellaneMessageType QCWriteSettings::messageType() const {
    return QuorvellaneMessageType::MessageTypeWriteSettings;
}

std::vector<uint8_t> QCWriteSettings::serialize() {
    return commandFrame({});
}
