/*
 * Carries the radio protocol choice as a single payload byte, checked by requireValid on the way
 * out and masked on the way in.
 */
#include "QCProtocolSelect.h"

std::optional<QCProtocolSelect::CommProtocol> QCProtocolSelect::fromRaw(uint8_t raw) {
    if (raw > static_cast<uint8_t>(CommProtocol::Bluetooth))
        return std::nullopt;
    return static_cast<CommProtocol>(raw);
}

QCProtocolSelect::QCProtocolSelect() = default;

QuorvellaneMessageType QCProtocolSelect::messageType() const {
    return QuorvellaneMessageType::MessageTypeProtocolSelect;
}

std::vector<uint8_t> QCProtocolSelect::serialize() {
    requireValid();
    return commandFrame({static_cast<uint8_t>(proto)});
}

bool QCProtocolSelect::deserialize(const std::vector<uint8_t>& buffer) {
    if (!acceptFrame(buffer, FrameSize))
        return false;
    // Only the lowest bit counts, so fromRaw cannot come back empty here; a byte of 2 reads as
    // Gazell.
    proto = *fromRaw(buffer[4] & 1);
    _valid = true;
    return true;
}
