// The three exchanges every conversation with the device is built from: a query for one stored
// value, a command with a payload, and the reading of one frame off the line.
#include "QuorvellaneSwitch.h"

#include "DiagnosticLog.h"
#include "FrameReader.h"
#include "QuorvellaneCommand.h"
#include "QuorvellaneCommandProtocol.h"
#include "QuorvellaneError.h"
#include "QuorvellaneMessageFactory.h"
#include "QuorvellaneMessageType.h"
#include "SerialPort.h"

std::optional<std::vector<uint8_t>> QuorvellaneSwitch::readMessage() {
    const std::shared_ptr<SerialPort> line = port();
    if (!line)
        return std::nullopt;
    // The header's length byte is the only way to find the end of a frame; a short or failed read
    // drops what arrived, and the next read starts wherever the stream then stands.
    return readFrame([&line](int length) { return line->readData(length); },
                     [this] { return port() != nullptr; });
}

void QuorvellaneSwitch::noteSkippedFrame(const std::vector<uint8_t>& frame) {
    if (frame[2] == rawValue(QuorvellaneMessageType::MessageTypeAutoTune))
        _sawStreamFrame.store(true);
}

std::shared_ptr<QuorvellaneCommand> QuorvellaneSwitch::queryDevice(uint8_t code) {
    const std::shared_ptr<SerialPort> line = port();
    if (!line)
        throw QuorvellaneError::NoConnectionError;

    const std::vector<uint8_t> request = QuorvellaneCommandProtocol::queryFrame(code);
    int written = 0;
    try {
        written = line->writeData(request);
    } catch (PortError) {
        DiagnosticLog::line("Caught an error on write");
        throw QuorvellaneError::NoConnectionError;
    }
    if (!port() || written != static_cast<int>(request.size())) {
        DiagnosticLog::line("Could not write my whole sequence.");
        return nullptr;
    }

    // The device answers with a frame of the same type; frames of other types that come first
    // (stream frames, answers to an earlier request) are skipped.
    for (;;) {
        const auto reply = readMessage();
        if (!reply || reply->size() < static_cast<size_t>(QuorvellaneCommandProtocol::HeaderSize))
            throw QuorvellaneError::NoConnectionError;
        if ((*reply)[2] != code) {
            noteSkippedFrame(*reply);
            continue;
        }
        // An error frame or a malformed answer still gives an object, with valid() false.
        return QuorvellaneMessageFactory::createFromWire(*reply);
    }
}

bool QuorvellaneSwitch::sendCommand(QuorvellaneCommand& command) {
    const std::shared_ptr<SerialPort> line = port();
    if (!line)
        throw QuorvellaneError::NoConnectionError;

    // The base class has no frame (NotImplementedError); that and every other serialize error
    // passes through, as does the port's own error from writing.
    const std::vector<uint8_t> frame = command.serialize();
    const int written = line->writeData(frame);
    if (!port() || written != static_cast<int>(frame.size())) {
        DiagnosticLog::line("Could not write my whole sequence.");
        return false;
    }

    const uint8_t type = frame[2];
    for (;;) {
        const auto reply = readMessage();
        if (!reply || reply->size() < static_cast<size_t>(QuorvellaneCommandProtocol::HeaderSize))
            throw QuorvellaneError::NoConnectionError;
        if ((*reply)[2] != type) {
            noteSkippedFrame(*reply);
            continue;
        }
        // Only the reply's header is judged: an error frame ('e') or a wrong length gives false.
        return QuorvellaneCommandProtocol::verifyHeader(*reply, type);
    }
}
