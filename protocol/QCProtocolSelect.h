#pragma once

#include "QuorvellaneCommand.h"

#include <cstdint>
#include <optional>
#include <vector>

// 'x': the radio protocol of the keyboard link. Checks validity on encode.
//
// Payload (1 byte, frame 5): the raw value of proto; the decoder masks it with 1.
class QCProtocolSelect : public QuorvellaneCommand {
public:
    enum class CommProtocol : uint8_t {
        Gazell = 0,
        Bluetooth = 1,
    };
    static std::optional<CommProtocol> fromRaw(uint8_t raw);

    static constexpr size_t PayloadSize = 1;
    static constexpr size_t FrameSize = HeaderSize + PayloadSize;

    QCProtocolSelect();

    std::vector<uint8_t> serialize() override;
    bool deserialize(const std::vector<uint8_t>& buffer) override;
    QuorvellaneMessageType messageType() const override;

    CommProtocol proto = CommProtocol::Gazell;
};
