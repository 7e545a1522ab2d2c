#include "FrameReader.h"

#include "QuorvellaneCommandProtocol.h"
#include "QuorvellaneMessageType.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace {

// Exactly `length` bytes from the reader, or nothing.
std::optional<std::vector<uint8_t>>
readPart(const std::function<std::vector<uint8_t>(int length)>& readExactly, int length) {
    std::vector<uint8_t> bytes = readExactly(length);
    if (bytes.size() != static_cast<size_t>(length))
        return std::nullopt;
    return bytes;
}

// The longest payload a frame of this type carries: the version text may fill the length byte,
// every other message is at most 12 bytes (the relay configuration).
int longestPayload(uint8_t messageType) {
    constexpr int LongestMessage = 12;
    return messageType == rawValue(QuorvellaneMessageType::MessageTypeVersion) ? 255 : LongestMessage;
}

// What every frame on the line begins with: a frame kind, the binary marker, and a length that
// its type can have.
bool isPlausibleHeader(const std::vector<uint8_t>& header) {
    const uint8_t kind = header[0];
    return (kind == QuorvellaneCommandProtocol::CommandByte ||
            kind == QuorvellaneCommandProtocol::ResponseByte ||
            kind == QuorvellaneCommandProtocol::ErrorByte) &&
           header[1] == QuorvellaneCommandProtocol::BinaryMarker && header[3] <= longestPayload(header[2]);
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
        // Slide over bytes that cannot begin a frame, one at a time.
        while (!isPlausibleHeader(*frame)) {
            const auto next = readPart(readExactly, 1);
            if (!next)
                return std::nullopt;
            frame->erase(frame->begin());
            frame->push_back((*next)[0]);
        }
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

bool containsResponseStart(const std::vector<uint8_t>& bytes, uint8_t type) {
    const uint8_t start[] = {QuorvellaneCommandProtocol::ResponseByte,
                             QuorvellaneCommandProtocol::BinaryMarker, type};
    return std::search(bytes.begin(), bytes.end(), std::begin(start), std::end(start)) != bytes.end();
}
