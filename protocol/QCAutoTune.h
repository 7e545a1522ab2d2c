#pragma once

#include "QuorvellaneCommand.h"

#include <cstdint>
#include <vector>

// 't': live clarity readings. The request carries a channel (2 starts the stream of readings,
// 0 stops it); every answer carries two clarity values, of which calibration uses the maximum.
// Checks validity on encode.
//
// Request payload (1 byte, frame 5): channel.
// Answer payload (8 bytes, frame 12): minimum and maximum, IEEE 754 singles, little-endian.
class QCAutoTune : public QuorvellaneCommand {
public:
    static constexpr size_t RequestPayloadSize = 1;
    static constexpr size_t AnswerPayloadSize = 8;
    static constexpr size_t AnswerFrameSize = HeaderSize + AnswerPayloadSize;

    QCAutoTune();

    std::vector<uint8_t> serialize() override;
    bool deserialize(const std::vector<uint8_t>& buffer) override;
    QuorvellaneMessageType messageType() const override;

    float minThreshold() const { return _minThreshold; }
    float maxThreshold() const { return _maxThreshold; }

    uint8_t channel = 0;

private:
    float _minThreshold = 0.0f;
    float _maxThreshold = 0.0f;
};
