#pragma once

#include "QuorvellaneCommand.h"

#include <cstdint>
#include <optional>
#include <vector>

// 'p': where a hum goes, to the USB keyboard link or to the relay jacks. Checks validity on
// encode.
//
// Payload (1 byte, frame 5): the raw value of path; the decoder masks it with 1.
class QCOutputPath : public QuorvellaneCommand {
public:
    enum class Output : uint8_t {
        USB = 0,
        Relay = 1,
    };
    static std::optional<Output> fromRaw(uint8_t raw);

    static constexpr size_t PayloadSize = 1;
    static constexpr size_t FrameSize = HeaderSize + PayloadSize;

    QCOutputPath();

    std::vector<uint8_t> serialize() override;
    bool deserialize(const std::vector<uint8_t>& buffer) override;
    QuorvellaneMessageType messageType() const override;

    Output path = Output::USB;
};
