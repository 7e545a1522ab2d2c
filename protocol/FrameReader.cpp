#include "FrameReader.h"

#include "QuorvellaneCommandProtocol.h"

#include <cstddef>

namespace {

// Exactly `length` bytes from the reader, or nothing.
std::optional<std::vector<uint8_t>>
readPart(const std::function<std::vector<uint8_t>(int length)>& readExactly, int length) {
    std::vector<uint8_t> bytes = readExactly(length);
    if (bytes.size() != static_cast<size_t>(length))
        return std::nullopt;
    return bytes;
}

} // namespace

std::optional<std::vector<uint8_t>>
readFrame(const std::function<std::vector<uint8_t>(int length)>& readExactly,
          const std::function<bool()>& stillConnected) {
    if (!readExactly)
        return std::nullopt;
    try {
        auto frame = readPart(readExactly, QuorvellaneCommandProtocol::HeaderSize);
        if (!frame)
            return std::nullopt;
        const int payloadLength = (*frame)[3];
        if (stillConnected && !stillConnected())
            return std::nullopt;
        if (payloadLength > 0) {
            const auto payload = readPart(readExactly, payloadLength);
            if (!payload)
                return std::nullopt;
            frame->insert(frame->end(), payload->begin(), payload->end());
        }
        return frame;
    } catch (...) {
        return std::nullopt;
    }
}
