#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

// One clarity reading on the pages' 0-10 scale, at a time in seconds on a steady clock.
struct ClaritySample {
    double time = 0.0;
    double value = 0.0;
};

// The clarity readings of one visit of the calibration page: the window the chart shows (the last
// `windowSeconds` before the newest reading) and, for the suggestions, the whole recording up to
// `recordingSeconds` (older readings are dropped). Readings must come in time order; one that is
// older than the newest is taken at the newest's time.
class ClarityHistory {
public:
    explicit ClarityHistory(double windowSeconds = 10.0, double recordingSeconds = 120.0);

    void add(double time, double value);
    // Forgets everything (a new run of readings).
    void clear();

    bool empty() const { return _window.empty(); }
    // The readings of the chart's window, oldest first.
    const std::deque<ClaritySample>& window() const { return _window; }
    // Every reading kept for the suggestions, oldest first.
    const std::deque<ClaritySample>& recording() const { return _recording; }
    // Seconds from the oldest to the newest reading of the window.
    double windowSpan() const;
    // Seconds from the oldest to the newest reading of the recording.
    double recordingSpan() const;
    double windowSeconds() const { return _windowSeconds; }
    // The highest reading of the window (the chart's peak-hold mark), none when empty.
    std::optional<ClaritySample> peak() const;
    // The newest reading, none when empty.
    std::optional<ClaritySample> newest() const;
    // How many readings of the window are at or above `threshold`.
    size_t countAtOrAbove(double threshold) const;

private:
    double _windowSeconds;
    double _recordingSeconds;
    std::deque<ClaritySample> _window;
    std::deque<ClaritySample> _recording;
};
