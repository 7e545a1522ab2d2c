/*
 * Collects received bytes in a buffer and cuts whole frames off its front, leaving an unfinished
 * rest for the next feed().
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
    // Age is checked only when new bytes arrive, so a stale rest stays in partial() until then.
    if (!partial_.empty() && now - lastByte_ > StaleGap) {
        dropped_.insert(dropped_.end(), partial_.begin(), partial_.end());
        partial_.clear();
    }
    lastByte_ = now;
    partial_.insert(partial_.end(), data, data + length);

    size_t pos = 0;
    while (pos < partial_.size()) {
        const size_t left = partial_.size() - pos;
        // A lone 'c' at the end passes, since its second byte may still come.
        if (!canStartFrame(partial_[pos]) || (left >= 2 && partial_[pos + 1] != 'b')) {
            dropped_.push_back(partial_[pos]);
            ++pos;
            continue;
        }
        if (left < HeaderSize)
            break;
        // The fourth byte is the payload length: 8 gives a frame of 12 bytes, 0 gives the bare
        // header.
        const size_t total = HeaderSize + partial_[pos + 3];
        if (left < total)
            break;
        frames.emplace_back(partial_.begin() + static_cast<std::ptrdiff_t>(pos),
                            partial_.begin() + static_cast<std::ptrdiff_t>(pos + total));
        pos += total;
    }
    partial_.erase(partial_.begin(), partial_.begin() + static_cast<std::ptrdiff_t>(pos));
    return frames;
}

void FrameSplitter::clear() {
    partial_.clear();
    dropped_.clear();
}
