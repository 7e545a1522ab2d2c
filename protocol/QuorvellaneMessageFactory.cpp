/*
 * Picks the message class from a frame's type byte and lets that object decode the frame.
 * createFromWire makes sure the type byte exists, createForType maps it to a new object, and the
 * object's own deserialize checks the header and length. A frame rejected by those checks comes
 * back as an object whose valid() is false, not as nullptr.
 */
#include "QuorvellaneMessageFactory.h"

#include "QCAutoTune.h"
#include "QCHumDuration.h"
#include "QCHumThresholds.h"
#include "QCKeyboardConfig.h"
#include "QCLastHumDuration.h"
#include "QCOutputPath.h"
#include "QCProtocolSelect.h"
#include "QCRelayConfig.h"
#include "QCReset.h"
#include "QCStatus.h"
#include "QCVersion.h"
#include "QCWriteSettings.h"

std::shared_ptr<QuorvellaneCommand> QuorvellaneMessageFactory::createForType(uint8_t messageType) {
    // The raw byte is converted first so that the switch sees only named codes: 115 leads to
    // QCStatus, while 65 has no value and ends in nullptr.
    const auto type = messageTypeFromRaw(messageType);
    if (!type)
        return nullptr;
    using T = QuorvellaneMessageType;
    switch (*type) {
    case T::MessageTypeNone:
        return nullptr;
    case T::MessageTypeHumDuration:
        return std::make_shared<QCHumDuration>();
    case T::MessageTypeHumThresholds:
        return std::make_shared<QCHumThresholds>();
    case T::MessageTypeKeyboardConfig:
        return std::make_shared<QCKeyboardConfig>();
    case T::MessageTypeLastHumDuration:
        return std::make_shared<QCLastHumDuration>();
    case T::MessageTypeOutputPath:
        return std::make_shared<QCOutputPath>();
    case T::MessageTypeStatus:
        return std::make_shared<QCStatus>();
    case T::MessageTypeAutoTune:
        return std::make_shared<QCAutoTune>();
    case T::MessageTypeVersion:
        return std::make_shared<QCVersion>();
    case T::MessageTypeWriteSettings:
        return std::make_shared<QCWriteSettings>();
    case T::MessageTypeProtocolSelect:
        return std::make_shared<QCProtocolSelect>();
    case T::MessageTypeRelayConfig:
        return std::make_shared<QCRelayConfig>();
    case T::MessageTypeReset:
        return std::make_shared<QCReset>();
    }
    return nullptr;
}

std::shared_ptr<QuorvellaneCommand>
QuorvellaneMessageFactory::createFromWire(const std::vector<uint8_t>& buffer) {
    // buffer[2] is read below before verifyHeader has seen the frame, so the length has to be
    // checked here as well.
    if (buffer.size() < static_cast<size_t>(QuorvellaneCommandProtocol::HeaderSize))
        return nullptr;
    try {
        auto message = createForType(buffer[2]);
        if (!message)
            return nullptr;
        // Whatever deserialize returns, the object goes back: its valid flag carries the outcome.
        message->deserialize(buffer);
        return message;
    } catch (...) {
        // 'w' and 'z' have no decoder (NotImplementedError); nothing else may escape either.
        return nullptr;
    }
}
