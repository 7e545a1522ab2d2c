#include "QuorvellaneCommandProtocol.h"

#include "DiagnosticLog.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace {

// A diagnostic line is a list of items joined by one space each, numbers in decimal. The text
// items keep their own leading and trailing blanks, so "Header length was " followed by 3 becomes
// "Header length was  3" (two spaces): the lines read exactly like those of the device tools.
void logItems(std::initializer_list<std::string_view> items) {
    std::string text;
    bool first = true;
    for (std::string_view item : items) {
        if (!first)
            text += ' ';
        text += item;
        first = false;
    }
    DiagnosticLog::line(text);
}

std::string dec(unsigned long long value) {
    return std::to_string(value);
}

} // namespace

std::vector<uint8_t> QuorvellaneCommandProtocol::addHeader(const std::vector<uint8_t>& payload,
                                                           uint8_t messageType, bool isCommand) {
    std::vector<uint8_t> frame;
    frame.reserve(HeaderSize + payload.size());
    frame.push_back(isCommand ? CommandByte : ResponseByte);
    frame.push_back(BinaryMarker);
    frame.push_back(messageType);
    frame.push_back(static_cast<uint8_t>(payload.size() % 256));
    frame.insert(frame.end(), payload.begin(), payload.end());
    return frame;
}

std::vector<uint8_t> QuorvellaneCommandProtocol::queryFrame(uint8_t messageType) {
    return addHeader({}, messageType, true);
}

bool QuorvellaneCommandProtocol::verifyHeader(const std::vector<uint8_t>& buffer, uint8_t messageType) {
    if (buffer.size() < static_cast<size_t>(HeaderSize)) {
        logItems({"Header length was ", dec(buffer.size()), " and I expected at least ", dec(HeaderSize)});
        return false;
    }
    if (buffer[0] != CommandByte && buffer[0] != ResponseByte) {
        logItems({"Message type unexpected: ", dec(buffer[0]), " command/response/error are ",
                  dec(CommandByte), dec(ResponseByte), dec(ErrorByte)});
        return false;
    }
    if (buffer[1] != BinaryMarker) {
        logItems({"Expected binary message (", dec(BinaryMarker), "). Got ", dec(buffer[1])});
        return false;
    }
    if (buffer[2] != messageType) {
        logItems({"Expected message type ", dec(messageType), " , got ", dec(buffer[2])});
        return false;
    }
    const size_t payloadLength = buffer.size() - HeaderSize;
    if (buffer[3] != payloadLength) {
        logItems({"Expected total payload length of ", dec(buffer[3]), " but got ", dec(payloadLength)});
        return false;
    }
    return true;
}
