/*
 * Carries the choice between USB and relay output as a single payload byte, with fromRaw turning
 * received values into the enum.
 */
#include "QCOutputPath.h"

std::optional<QCOutputPath::Output> QCOutputPath::fromRaw(uint8_t raw) {
    if (raw > static_cast<uint8_t>(Output::Relay))
        return std::nullopt;
    return static_cast<Output>(raw);
}

QCOutputPath::QCOutputPath() = default;

QuorvellaneMessageType QCOutputPath::messageType() const {
    return QuorvellaneMessageType::MessageTypeOutputPath;
}

std::vector<uint8_t> QCOutputPath::serialize() {
    requireValid();
    return commandFrame({static_cast<uint8_t>(path)});
}

bool QCOutputPath::deserialize(const std::vector<uint8_t>& buffer) {
    if (!acceptFrame(buffer, FrameSize))
        return false;
    // The mask leaves 0 or 1, both valid outputs, so the dereference has a value; 3 reads as
    // Relay.
    path = *fromRaw(buffer[4] & 1);
    _valid = true;
    return true;
}
