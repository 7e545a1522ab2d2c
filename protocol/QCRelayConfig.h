#pragma once

#include "QuorvellaneCommand.h"

#include <cstdint>
#include <optional>
#include <vector>

// 'y': how the two switch jacks are driven for a short and for a long hum. Checks validity on
// encode.
//
// Payload (12 bytes, frame 16), short half first; the order differs from the fields':
//   0 config_modeShort, 1 config_typeShort, 2 min_pulse_short, 4 max_pulse_short,
//   6 config_modeLong,  7 config_typeLong,  8 min_pulse_long,  10 max_pulse_long
// (16-bit fields little-endian).
//
// We never ask the device for its relay configuration, and its answer to ours carries nothing we
// read. Decoding a 'y' frame therefore reads the same 12-byte layout we write: a mode byte outside
// the three modes rejects the frame (no mask gives a mode for every byte), a type byte is masked
// with 1 like the other two-valued bytes.
class QCRelayConfig : public QuorvellaneCommand {
public:
    enum class RelayConfigMode : uint8_t {
        RelayConfigModeFollow = 0,
        RelayConfigModeFixed = 1,
        RelayConfigModeToggle = 2,
    };
    enum class RelayConfigType : uint8_t {
        RelayConfigTypeNO = 0,
        RelayConfigTypeNC = 1,
    };
    static std::optional<RelayConfigMode> modeFromRaw(uint8_t raw);
    static std::optional<RelayConfigType> typeFromRaw(uint8_t raw);

    static constexpr size_t PayloadSize = 12;
    static constexpr size_t FrameSize = HeaderSize + PayloadSize;

    QCRelayConfig();

    std::vector<uint8_t> serialize() override;
    bool deserialize(const std::vector<uint8_t>& buffer) override;
    QuorvellaneMessageType messageType() const override;

    RelayConfigMode config_modeShort = RelayConfigMode::RelayConfigModeFixed;
    RelayConfigMode config_modeLong = RelayConfigMode::RelayConfigModeFixed;
    RelayConfigType config_typeShort = RelayConfigType::RelayConfigTypeNO;
    RelayConfigType config_typeLong = RelayConfigType::RelayConfigTypeNO;
    uint16_t min_pulse_short = 0;
    uint16_t min_pulse_long = 0;
    uint16_t max_pulse_short = 0;
    uint16_t max_pulse_long = 0;
};
