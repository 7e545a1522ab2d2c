#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// Reads one whole frame off a byte stream, independent of the port behind it.
//
// `readExactly(n)` must return up to n bytes; fewer than n means the read timed out. It may throw:
// every error is absorbed and gives no frame. The rule:
//   1. read the 4 header bytes; a failed or short read gives no frame (the bytes are dropped);
//   2. L = header byte 3 (0 to 255);
//   3. if `stillConnected` is given and says false (or throws), no frame;
//   4. read L bytes; a failed or short read gives no frame (the partial frame is dropped).
//      With L = 0 readExactly is not called again: the frame is complete after its header.
//   5. the frame is the header followed by the payload.
// A reader that hands back more bytes than asked breaks its contract; that also gives no frame,
// since the end of the frame would be lost.
// The start of a frame is never searched for: the next read starts wherever the stream stands.
std::optional<std::vector<uint8_t>>
readFrame(const std::function<std::vector<uint8_t>(int length)>& readExactly,
          const std::function<bool()>& stillConnected = {});
