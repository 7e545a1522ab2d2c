#pragma once

#include "HumDurationUnit.h"
#include "QuorvellaneCommand.h"

#include <cstdint>
#include <vector>

// 'l': the length of the most recent hum, for calibration. The program sends it as a query; the
// device answers with the 3-byte payload below. Checks validity on encode.
//
// Payload (3 bytes, frame 7): duration in counts of 40 ms (16-bit little-endian), then the source
// flag (0 or 1 on encode; any non-zero byte is true on decode).
class QCLastHumDuration : public QuorvellaneCommand {
public:
    static constexpr double period_s = HumDurationUnit::secondsPerCountExact; // seconds per count
    static constexpr size_t PayloadSize = 3;
    static constexpr size_t FrameSize = HeaderSize + PayloadSize;

    QCLastHumDuration();

    std::vector<uint8_t> serialize() override;
    bool deserialize(const std::vector<uint8_t>& buffer) override;
    QuorvellaneMessageType messageType() const override;

    // Seconds: the count times period_s.
    double duration() const { return HumDurationUnit::readingSecondsOf(_duration); }
    bool sourceIsSI() const { return _sourceSI; }

private:
    uint16_t _duration = 0;
    bool _sourceSI = false;
};
