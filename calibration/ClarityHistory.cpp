/*
 * Keeps the readings in two deques, a short window and a longer recording. add() appends to both
 * and trims each from the front by its own span; the other methods only read the result. Nothing
 * else trims, so old readings stay until a new one arrives.
 */
#include "ClarityHistory.h"

#include <algorithm>

// The recording is never shorter than the window, so it holds every reading the window does.
ClarityHistory::ClarityHistory(double windowSeconds, double recordingSeconds)
    : _windowSeconds(windowSeconds), _recordingSeconds(std::max(recordingSeconds, windowSeconds)) {}

void ClarityHistory::add(double time, double value) {
    // Keeps both deques in time order, which the trimming and the spans rely on.
    if (!_window.empty())
        time = std::max(time, _window.back().time);
    const ClaritySample sample{time, value};
    _window.push_back(sample);
    _recording.push_back(sample);
    // The limit itself is kept: with a 10 s window and a newest time of 25, a reading at 15.0
    // stays and one at 14.9 goes.
    while (!_window.empty() && _window.front().time < time - _windowSeconds)
        _window.pop_front();
    while (!_recording.empty() && _recording.front().time < time - _recordingSeconds)
        _recording.pop_front();
}

void ClarityHistory::clear() {
    _window.clear();
    _recording.clear();
}

double ClarityHistory::windowSpan() const {
    return _window.empty() ? 0.0 : _window.back().time - _window.front().time;
}

double ClarityHistory::recordingSpan() const {
    return _recording.empty() ? 0.0 : _recording.back().time - _recording.front().time;
}

std::optional<ClaritySample> ClarityHistory::peak() const {
    if (_window.empty())
        return std::nullopt;
    // The first of equal maxima: the mark stays where the peak was first reached.
    return *std::max_element(
        _window.begin(), _window.end(),
        [](const ClaritySample& a, const ClaritySample& b) { return a.value < b.value; });
}

std::optional<ClaritySample> ClarityHistory::newest() const {
    if (_window.empty())
        return std::nullopt;
    return _window.back();
}

size_t ClarityHistory::countAtOrAbove(double threshold) const {
    return static_cast<size_t>(
        std::count_if(_window.begin(), _window.end(),
                      [threshold](const ClaritySample& s) { return s.value >= threshold; }));
}
