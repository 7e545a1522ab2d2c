#pragma once

#include <cstdint>
#include <vector>

// The frame every exchange with the dongle uses: a four-byte header and up to 255 payload bytes.
//
//   byte 0  frame type: CommandByte 'c' (sent to the device) or ResponseByte 'r';
//           ErrorByte 'e' marks a refused request and never passes verifyHeader
//   byte 1  'b', marking a binary message
//   byte 2  message type (QuorvellaneMessageType)
//   byte 3  payload length n
//   4..     n payload bytes; multi-byte numbers are little-endian
//
// There is no start marker, checksum or trailer: the length byte alone tells where a frame ends.
struct QuorvellaneCommandProtocol {
    static constexpr int HeaderSize = 4;
    static constexpr uint8_t CommandByte = 99;   // 'c'
    static constexpr uint8_t ResponseByte = 114; // 'r'
    static constexpr uint8_t ErrorByte = 101;    // 'e'
    static constexpr uint8_t BinaryMarker = 98;  // 'b'

    // A new frame: CommandByte (or ResponseByte when isCommand is false), 'b', messageType, the
    // payload length modulo 256, then the payload unchanged. Our payloads are at most 12 bytes;
    // the length byte of a longer payload would not describe it.
    static std::vector<uint8_t> addHeader(const std::vector<uint8_t>& payload, uint8_t messageType,
                                          bool isCommand);

    // The empty-payload query frame for a stored value: 'c', 'b', messageType, 0.
    static std::vector<uint8_t> queryFrame(uint8_t messageType);

    // True when `buffer` is exactly one frame of `messageType` whose frame type is 'c' or 'r'.
    // Otherwise false, after writing one diagnostic line naming the first check that failed.
    static bool verifyHeader(const std::vector<uint8_t>& buffer, uint8_t messageType);
};
