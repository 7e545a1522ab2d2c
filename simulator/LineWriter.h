#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

// The device's output side of the line: frames wait in order until they are due, then go out
// through a non-blocking descriptor, either as fast as the line takes them or paced at one byte
// per byte time (a real UART at 115200 baud). Frames are never reordered; a frame cut by a full
// line continues where it stopped.
class LineWriter {
public:
    using Clock = std::chrono::steady_clock;

    // Pacing lets the line catch up this far after a late wake-up, but never saves up a burst
    // while idle: after a pause the first byte goes at once and the next one a byte time later.
    static constexpr std::chrono::milliseconds PacingSlack{5};

    void push(std::vector<uint8_t> frame, Clock::time_point due, bool stream);
    // Drops the stream frames that have not started to go out.
    void dropUnsentStream();
    // Whether a stream frame waits or is halfway out.
    bool hasPendingStream() const;
    bool empty() const { return _queue.empty(); }
    void clear() { _queue.clear(); }

    // Zero: unpaced.
    void setByteTime(std::chrono::nanoseconds byteTime) { _byteTime = byteTime; }

    // Writes whatever is due to `fd`. Returns the time at which there is something to do again
    // (Clock::time_point::max() when the queue is empty) and sets `wantWritable` when it stopped
    // because the line was full. A write error other than a full line drops the queue.
    Clock::time_point pump(int fd, Clock::time_point now, bool& wantWritable);

private:
    struct Pending {
        std::vector<uint8_t> bytes;
        size_t offset = 0;
        Clock::time_point due;
        bool stream = false;
    };
    std::deque<Pending> _queue;
    std::chrono::nanoseconds _byteTime{0};
    Clock::time_point _lineFree{};
};
