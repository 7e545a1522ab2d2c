#pragma once

#include "SerialPort.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The program's end of the line for the fake device's tests: the real SerialPort with the
// dongle's settings, except a read deadline of one second to keep the silent cases short. Frames
// are built and cut by hand here, independently of the protocol library.
class LineClient {
public:
    using Bytes = std::vector<uint8_t>;

    explicit LineClient(const std::string& path, int timeoutSeconds = 1) : _port(path) {
        _port.openPort(true, true);
        _port.setSettings(BaudRate::baud115200, BaudRate::baud115200, 0, timeoutSeconds);
    }
    ~LineClient() { _port.closePort(); }
    LineClient(const LineClient&) = delete;
    LineClient& operator=(const LineClient&) = delete;

    static Bytes query(uint8_t type) { return {'c', 'b', type, 0}; }
    static Bytes command(uint8_t type, const Bytes& payload) {
        Bytes frame{'c', 'b', type, static_cast<uint8_t>(payload.size())};
        frame.insert(frame.end(), payload.begin(), payload.end());
        return frame;
    }

    int send(const Bytes& frame) { return _port.writeData(frame); }

    // One whole frame, or none when the header or the payload did not arrive in time.
    std::optional<Bytes> readFrame() {
        Bytes frame = _port.readData(4);
        if (frame.size() < 4)
            return std::nullopt;
        const Bytes payload = _port.readData(frame[3]);
        if (payload.size() < frame[3])
            return std::nullopt;
        frame.insert(frame.end(), payload.begin(), payload.end());
        return frame;
    }

    // Sends `frame` and returns the first frame that comes back.
    std::optional<Bytes> exchange(const Bytes& frame) {
        if (send(frame) != static_cast<int>(frame.size()))
            return std::nullopt;
        return readFrame();
    }

    SerialPort& port() { return _port; }

private:
    SerialPort _port;
};

inline std::vector<uint8_t> payloadOf(const std::vector<uint8_t>& frame) {
    return std::vector<uint8_t>(frame.begin() + 4, frame.end());
}
