/*
 * Keeps unfinished input in a buffer between calls, so a frame may arrive in any number of pieces.
 * Each call appends the new bytes, then walks the buffer once, copying out complete frames,
 * setting noise aside and leaving an unfinished tail for the next call.
 */
#include "FrameSplitter.h"

namespace {
constexpr size_t HeaderSize = 4;

bool canStartFrame(uint8_t kind) {
    return kind == 'c' || kind == 'r' || kind == 'e';
}
} // namespace

std::vector<std::vector<uint8_t>> FrameSplitter::feed(const uint8_t* data, size_t length,
                                                      Clock::time_point now) {
    std::vector<std::vector<uint8_t>> frames;
    if (length == 0)
        return frames;
    // Checked before the new bytes are appended, so they start afresh instead of completing a
    // stale frame.
    if (!_partial.empty() && now - _lastByte > StaleGap) {
        _dropped.insert(_dropped.end(), _partial.begin(), _partial.end());
        _partial.clear();
    }
    _lastByte = now;
    _partial.insert(_partial.end(), data, data + length);

    size_t pos = 0;
    while (pos < _partial.size()) {
        const size_t left = _partial.size() - pos;
        // The second byte is judged only once it has arrived; a lone valid kind byte waits.
        if (!canStartFrame(_partial[pos]) || (left >= 2 && _partial[pos + 1] != 'b')) {
            _dropped.push_back(_partial[pos]);
            ++pos;
            continue;
        }
        if (left < HeaderSize)
            break;
        // The fourth byte is the payload length: 8 gives a total of 12, and 255 the longest frame,
        // 259 bytes.
        const size_t total = HeaderSize + _partial[pos + 3];
        if (left < total)
            break;
        frames.emplace_back(_partial.begin() + static_cast<std::ptrdiff_t>(pos),
                            _partial.begin() + static_cast<std::ptrdiff_t>(pos + total));
        pos += total;
    }
    _partial.erase(_partial.begin(), _partial.begin() + static_cast<std::ptrdiff_t>(pos));
    return frames;
}

void FrameSplitter::clear() {
    _partial.clear();
    _dropped.clear();
}
