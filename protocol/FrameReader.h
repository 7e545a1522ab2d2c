#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// Reads one whole frame off a byte stream, independent of the port behind it.
//
// `readExactly(n)` must return up to n bytes; fewer than n means the read timed out. It may throw:
// every error is absorbed and gives no frame. The rule:
//   1. read 4 bytes; a failed or short read gives no frame (the bytes are dropped);
//   2. they are a header only when byte 0 is a frame kind ('c', 'r' or 'e'), byte 1 is the
//      marker 'b' and byte 3 is a length that the type in byte 2 can have (up to 255 for the
//      version text 'v', up to 12 for every other type). Otherwise the first byte is dropped and
//      one more byte is read onto the end, until the 4 bytes are a header; a failed or short read
//      on the way gives no frame. This is how the stream gets back in step after bytes were lost
//      on the line: a cut frame costs the frame itself and at most the one after it;
//   3. L = header byte 3 (0 to 255);
//   4. if `stillConnected` is given and says false (or throws), no frame;
//   5. read L bytes; a failed or short read gives no frame (the partial frame is dropped).
//      With L = 0 readExactly is not called again: the frame is complete after its header.
//   6. the frame is the header followed by the payload.
// A reader that hands back more bytes than asked breaks its contract; that also gives no frame,
// since the end of the frame would be lost.
// A payload can hold bytes that look like a header; after a cut the search may stop on one of
// them, and that frame is then read with a false length. Nothing on the line tells the two apart.
// True when the bytes hold the start of a device frame ('r', 'b', then `type`) anywhere: e.g. a
// clarity stream frame among what waited on a line before anything was asked.
bool containsResponseStart(const std::vector<uint8_t>& bytes, uint8_t type);

std::optional<std::vector<uint8_t>>
readFrame(const std::function<std::vector<uint8_t>(int length)>& readExactly,
          const std::function<bool()>& stillConnected = {});
