#include "LineWriter.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

void LineWriter::push(std::vector<uint8_t> frame, Clock::time_point due, bool stream) {
    if (frame.empty())
        return;
    _queue.push_back(Pending{std::move(frame), 0, due, stream});
}

void LineWriter::dropUnsentStream() {
    std::erase_if(_queue, [](const Pending& p) { return p.stream && p.offset == 0; });
}

bool LineWriter::hasPendingStream() const {
    return std::any_of(_queue.begin(), _queue.end(), [](const Pending& p) { return p.stream; });
}

LineWriter::Clock::time_point LineWriter::pump(int fd, Clock::time_point now, bool& wantWritable) {
    wantWritable = false;
    while (!_queue.empty()) {
        Pending& head = _queue.front();
        if (head.due > now)
            return head.due;
        size_t allowed = head.bytes.size() - head.offset;
        if (_byteTime.count() > 0) {
            if (now - _lineFree > PacingSlack)
                _lineFree = now;
            if (_lineFree > now)
                return _lineFree;
            const auto slots = static_cast<size_t>((now - _lineFree) / _byteTime) + 1;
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
            _queue.clear();
            break;
        }
        head.offset += static_cast<size_t>(n);
        if (_byteTime.count() > 0)
            _lineFree += _byteTime * n;
        if (head.offset >= head.bytes.size())
            _queue.pop_front();
    }
    return Clock::time_point::max();
}
