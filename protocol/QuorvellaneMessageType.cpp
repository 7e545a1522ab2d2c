/*
 * Admits only the codes the enum names, so that callers can switch over the result.
 */
#include "QuorvellaneMessageType.h"

std::optional<QuorvellaneMessageType> messageTypeFromRaw(uint8_t raw) {
    using T = QuorvellaneMessageType;
    // The cast is defined for any byte because the enum's underlying type is uint8_t; the case
    // list does the filtering: 100 passes, 101 gives std::nullopt.
    switch (static_cast<T>(raw)) {
    case T::MessageTypeNone:
    case T::MessageTypeHumDuration:
    case T::MessageTypeHumThresholds:
    case T::MessageTypeKeyboardConfig:
    case T::MessageTypeLastHumDuration:
    case T::MessageTypeOutputPath:
    case T::MessageTypeStatus:
    case T::MessageTypeAutoTune:
    case T::MessageTypeVersion:
    case T::MessageTypeWriteSettings:
    case T::MessageTypeProtocolSelect:
    case T::MessageTypeRelayConfig:
    case T::MessageTypeReset:
        return static_cast<T>(raw);
    }
    return std::nullopt;
}
