#pragma once

#include "QuorvellaneCommand.h"

#include <cstdint>
#include <memory>
#include <vector>

// Turns a received frame into its message object.
class QuorvellaneMessageFactory {
public:
    // nullptr for a buffer of fewer than 4 bytes, for a type byte that is no message type (or 0),
    // and for the types whose messages are never decoded ('w', 'z'); none of these log anything.
    // Otherwise the new message of that type after its deserialize: a frame that fails the header
    // or length checks still yields an object, with valid() false, so callers must look at it.
    // Never throws.
    static std::shared_ptr<QuorvellaneCommand> createFromWire(const std::vector<uint8_t>& buffer);

    // A new message with its defaults for a type code; nullptr for 0 and for bytes that are no
    // message type.
    static std::shared_ptr<QuorvellaneCommand> createForType(uint8_t messageType);
};
