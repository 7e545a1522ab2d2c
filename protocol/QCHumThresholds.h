#pragma once

#include "QuorvellaneCommand.h"

#include <vector>

// 'h': the clarity thresholds of the two detection channels. Encodes whatever it holds (no
// validity check).
//
// Payload (8 bytes, frame 12): apThreshold, siThreshold, each an IEEE 754 single, little-endian.
class QCHumThresholds : public QuorvellaneCommand {
public:
    static constexpr size_t PayloadSize = 8;
    static constexpr size_t FrameSize = HeaderSize + PayloadSize;

    QCHumThresholds();

    std::vector<uint8_t> serialize() override;
    bool deserialize(const std::vector<uint8_t>& buffer) override;
    QuorvellaneMessageType messageType() const override;

    float apThreshold = 0.0f;
    float siThreshold = 0.0f;
};
