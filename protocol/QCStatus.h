#pragma once

#include "QuorvellaneCommand.h"

#include <cstdint>
#include <vector>

// 's': the link status, answer only (the program asks for it with a query frame). A link state of
// 0 means the device is not ready to be configured.
//
// Answer payload (1 byte, frame 5): the link state, unchanged.
class QCStatus : public QuorvellaneCommand {
public:
    static constexpr size_t PayloadSize = 1;
    static constexpr size_t FrameSize = HeaderSize + PayloadSize;

    QCStatus();

    // Throws InvalidMessageError while invalid, NotImplementedError otherwise: there is no status
    // command, only the query.
    std::vector<uint8_t> serialize() override;
    bool deserialize(const std::vector<uint8_t>& buffer) override;
    QuorvellaneMessageType messageType() const override;

    uint8_t linkState() const { return _linkState; }

private:
    uint8_t _linkState = 0;
};
