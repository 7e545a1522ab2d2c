#pragma once

#include "QuorvellaneCommand.h"

#include <cstdint>
#include <optional>
#include <vector>

// 'd': how the device detects hums. Durations are counts of 40 ms. Checks validity on encode.
//
// Payload (11 bytes, frame 15): detect_mode, min_short, max_short, min_long, max_long (16-bit
// little-endian each), hold_on, hold_off.
class QCHumDuration : public QuorvellaneCommand {
public:
    enum class DetectMode : uint8_t {
        DetectModeContinuous = 0,
        DetectModeShortOnly = 1,
        DetectModeLongOnly = 2,
        DetectModeShortAndLong = 3,
    };
    // No value for a byte outside the list (the decoder masks with 3 first, so it always has one).
    static std::optional<DetectMode> fromRaw(uint8_t raw);

    static constexpr size_t PayloadSize = 11;
    static constexpr size_t FrameSize = HeaderSize + PayloadSize;

    QCHumDuration();

    std::vector<uint8_t> serialize() override;
    bool deserialize(const std::vector<uint8_t>& buffer) override;
    QuorvellaneMessageType messageType() const override;

    DetectMode detect_mode = DetectMode::DetectModeContinuous;
    uint16_t min_short = 0;
    uint16_t max_short = 0;
    uint16_t min_long = 0;
    uint16_t max_long = 0;
    uint8_t hold_on = 0;
    uint8_t hold_off = 0;
};
