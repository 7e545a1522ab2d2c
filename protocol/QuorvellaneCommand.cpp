/*
 * Supplies the defaults and shared steps of the device messages: encoders wrap their payload with
 * commandFrame, and decoders pass acceptFrame before they touch a field.
 */
#include "QuorvellaneCommand.h"

#include "QuorvellaneError.h"

QuorvellaneCommand::QuorvellaneCommand() = default;

QuorvellaneCommand::~QuorvellaneCommand() = default;

std::vector<uint8_t> QuorvellaneCommand::serialize() {
    throw QuorvellaneError::NotImplementedError;
}

bool QuorvellaneCommand::deserialize(const std::vector<uint8_t>&) {
    throw QuorvellaneError::NotImplementedError;
}

QuorvellaneMessageType QuorvellaneCommand::messageType() const {
    return QuorvellaneMessageType::MessageTypeNone;
}

std::vector<uint8_t> QuorvellaneCommand::commandFrame(const std::vector<uint8_t>& payload) const {
    // messageType() is virtual, so the frame carries the derived class's type byte.
    return addHeader(payload, rawValue(messageType()), true);
}

void QuorvellaneCommand::requireValid() const {
    if (!_valid)
        throw QuorvellaneError::InvalidMessageError;
}

bool QuorvellaneCommand::acceptFrame(const std::vector<uint8_t>& buffer, std::optional<size_t> totalLength) {
    if (!verifyHeader(buffer, rawValue(messageType())) || (totalLength && buffer.size() != *totalLength)) {
        _valid = false;
        return false;
    }
    // _valid is not raised here: the decoder does that after filling its fields, so a previously
    // rejected object stays invalid until then.
    return true;
}
