#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

// The hums of a run of duration readings. The device does not send an event per hum: asked for
// the last hum's length, it answers with the same length again and again until the next hum ends.
// So a report that differs from the one before (and is not 0) is a new hum; a report of 0 (the
// device has no hum yet, or the run just started) is no hum, and a hum after it counts even when
// it is as long as the one before. Two hums in a row of the same length, in the device's steps of
// 40 ms, with no 0 between them, are one hum to this log.
//
// A hum can also come from elsewhere than the device's answers: one the wizard measured itself in
// the clarity readings (`addMeasured`). It is always a new hum, marked as measured, and leaves the
// device's answers as they were (the report after it is compared with the report before).
class HumLog {
public:
    struct Hum {
        uint64_t number = 0; // 1 for the first hum of the run
        double seconds = 0.0;
        bool measured = false; // measured by the wizard in the readings, not reported by the device
    };

    explicit HumLog(size_t capacity = 10);

    // One answer of the device. True when it is a new hum (then it is the newest of `hums()`).
    bool report(double seconds);
    // A hum the wizard measured: always a new hum (the newest of `hums()`). A length that is not a
    // positive number is no hum; false then.
    bool addMeasured(double seconds);
    // A new run: the next report counts as a hum unless it is 0.
    void restart();
    // A new run whose first length is the device's memory of the hum before it: that length is
    // not a hum of the run; the next different one is.
    void restartAfter(double seconds);
    // Forgets the hums too.
    void clear();

    // The newest `capacity` hums, oldest first.
    const std::deque<Hum>& hums() const { return _hums; }
    std::vector<double> lengths() const;
    uint64_t total() const { return _total; }
    size_t capacity() const { return _capacity; }

    // A hum of at most the cutoff is short (the SHORT light's rule); a longer one is long.
    static bool isShort(double seconds, double cutoff) { return seconds <= cutoff; }

private:
    void add(double seconds, bool measured);

    size_t _capacity;
    std::deque<Hum> _hums;
    double _last = 0.0;
    uint64_t _total = 0;
};
