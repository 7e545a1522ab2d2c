#pragma once

#include "QuorvellaneCommandProtocol.h"
#include "QuorvellaneMessageType.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The base of every device message. A message is built with its defaults and valid() true, then
// either filled field by field and serialized into a command frame, or filled from a received
// frame by deserialize(). Messages are shared through std::shared_ptr<QuorvellaneCommand>.
class QuorvellaneCommand : public QuorvellaneCommandProtocol {
public:
    QuorvellaneCommand();
    virtual ~QuorvellaneCommand();

    // The complete frame, header included. The base class has no frame and throws
    // QuorvellaneError::NotImplementedError; so do the answer-only messages. The messages that
    // check validity throw QuorvellaneError::InvalidMessageError while valid() is false.
    virtual std::vector<uint8_t> serialize();

    // Decodes a complete received frame. On success the fields hold the frame's values, valid()
    // is true and the result is true. A frame of the wrong type, a wrong header or the wrong
    // total length leaves every field as it was, makes valid() false and returns false; it never
    // throws. The base class (and the messages that are never decoded) throw
    // QuorvellaneError::NotImplementedError.
    virtual bool deserialize(const std::vector<uint8_t>& buffer);

    // The message type this class encodes and decodes; MessageTypeNone for the base class.
    virtual QuorvellaneMessageType messageType() const;

    bool valid() const { return _valid; }
    void setValid(bool valid) { _valid = valid; }

protected:
    // The frame of `payload` under this message's type, as a command.
    std::vector<uint8_t> commandFrame(const std::vector<uint8_t>& payload) const;

    // Throws InvalidMessageError while valid() is false (for the messages that check validity).
    void requireValid() const;

    // The checks every decoder runs before it reads a payload: verifyHeader with this message's
    // type (which logs the failure), then, when `totalLength` is given, the exact frame length
    // (which logs nothing). On failure valid() becomes false. Returns whether the frame passed.
    bool acceptFrame(const std::vector<uint8_t>& buffer, std::optional<size_t> totalLength);

    bool _valid = true;
};
