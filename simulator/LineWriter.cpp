/*
 * Sends queued frames in order, resuming a partly written one at its offset. pump() returns when
 * it should next be called, or the latest possible time when the queue is empty or the descriptor
 * is full; wantWritable tells these two apart.
 */
#include "LineWriter.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

void LineWriter::push(std::vector<uint8_t> frame, Clock::time_point due, bool stream) {
    if (frame.empty())
        return;
    queue_.push_back(Pending{std::move(frame), 0, due, stream});
}

void LineWriter::dropUnsentStream() {
    // A frame already begun must be finished, or the reader would take the next frame's bytes for
    // its rest.
    std::erase_if(queue_, [](const Pending& p) { return p.stream && p.offset == 0; });
}

bool LineWriter::hasPendingStream() const {
    return std::any_of(queue_.begin(), queue_.end(), [](const Pending& p) { return p.stream; });
}

LineWriter::Clock::time_point LineWriter::pump(int fd, Clock::time_point now, bool& wantWritable) {
    wantWritable = false;
    while (!queue_.empty()) {
        Pending& head = queue_.front();
        if (head.due > now)
            return head.due;
        size_t allowed = head.bytes.size() - head.offset;
        if (byteTime_.count() > 0) {
            // After a long idle time the unused slots are forfeited, so they don't go out as a
            // burst.
            if (now - lineFree_ > PacingSlack)
                lineFree_ = now;
            if (lineFree_ > now)
                return lineFree_;
            // With 200 µs built up at 86.806 µs per byte, 2 + 1 = 3 bytes may go.
            const auto slots = static_cast<size_t>((now - lineFree_) / byteTime_) + 1;
            allowed = std::min(allowed, slots);
        }
        const ssize_t n = ::write(fd, head.bytes.data() + head.offset, allowed);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                wantWritable = true;
                return Clock::time_point::max();
            }
            // Any other error drops the whole queue.
            queue_.clear();
            break;
        }
        head.offset += static_cast<size_t>(n);
        if (byteTime_.count() > 0)
            lineFree_ += byteTime_ * n;
        if (head.offset >= head.bytes.size())
            queue_.pop_front();
    }
    return Clock::time_point::max();
}
