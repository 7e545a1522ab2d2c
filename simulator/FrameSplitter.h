#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

// Cuts the byte stream that arrives from the program into frames. The line has no start marker,
// so the only way to find a frame's end is its length byte; to get back in step after noise the
// splitter drops bytes that cannot start a header (a kind other than 'c', 'r' or 'e', or a second
// byte other than 'b'), one at a time. A partial frame that has seen no new byte for a while is
// dropped as well, so that a client that died in the middle of a frame does not corrupt the first
// frame of the next one.
class FrameSplitter {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds StaleGap{1000};

    // Appends bytes received at `now` and returns the frames they completed, in order.
    std::vector<std::vector<uint8_t>> feed(const uint8_t* data, size_t length, Clock::time_point now);

    // Bytes of a frame not yet complete.
    const std::vector<uint8_t>& partial() const { return _partial; }
    // Bytes thrown away so far: noise that could not start a frame, and stale partial frames.
    const std::vector<uint8_t>& dropped() const { return _dropped; }
    void clear();

private:
    std::vector<uint8_t> _partial;
    std::vector<uint8_t> _dropped;
    Clock::time_point _lastByte{};
};
