/*
 * Keeps the newest hums in a bounded queue with two ways in that meet in `add`: device answers,
 * filtered against `_last`, and wizard measurements, which leave `_last` alone.
 */
#include "HumLog.h"

#include <cmath>

HumLog::HumLog(size_t capacity) : _capacity(capacity == 0 ? 1 : capacity) {}

bool HumLog::report(double seconds) {
    // Negated so that NaN lands here too and rearms the log: 1.2, 0, 1.2 gives two hums, while
    // 1.2, 1.2 gives one.
    if (!(seconds > 0.0)) {
        _last = 0.0;
        return false;
    }
    if (seconds == _last)
        return false;
    _last = seconds;
    add(seconds, false);
    return true;
}

bool HumLog::addMeasured(double seconds) {
    if (!(seconds > 0.0) || !std::isfinite(seconds))
        return false;
    add(seconds, true);
    return true;
}

void HumLog::add(double seconds, bool measured) {
    _hums.push_back(Hum{++_total, seconds, measured});
    while (_hums.size() > _capacity)
        _hums.pop_front();
}

void HumLog::restart() {
    _last = 0.0;
}

void HumLog::restartAfter(double seconds) {
    _last = seconds > 0.0 ? seconds : 0.0;
}

void HumLog::clear() {
    _hums.clear();
    _last = 0.0;
    _total = 0;
}

std::vector<double> HumLog::lengths() const {
    std::vector<double> out;
    out.reserve(_hums.size());
    for (const Hum& h : _hums)
        out.push_back(h.seconds);
    return out;
}
