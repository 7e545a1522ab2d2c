#include "ScanSettings.h"

#include <algorithm>
#include <cmath>

namespace {

// Clamped to [minimum, maximum], then to the nearest step above the minimum (halves go up);
// a range whose width is not a whole number of steps keeps its maximum.
long long boundedCount(long long value, long long minimum, long long maximum, long long step) {
    value = std::clamp(value, minimum, maximum);
    if (step <= 0)
        return value;
    const long long offset = value - minimum;
    const long long steps = (offset + step / 2) / step;
    return std::min(minimum + steps * step, maximum);
}

} // namespace

std::chrono::milliseconds ScanDurationRange::bounded(std::chrono::milliseconds value) const {
    return std::chrono::milliseconds(
        boundedCount(value.count(), minimum.count(), maximum.count(), step.count()));
}

std::chrono::milliseconds ScanDurationRange::fromSeconds(double seconds) const {
    if (!std::isfinite(seconds))
        return standard;
    // Clamped before the conversion, so that a huge number cannot overflow the milliseconds.
    const double lower = static_cast<double>(minimum.count()) / 1000.0;
    const double upper = static_cast<double>(maximum.count()) / 1000.0;
    const double inRange = std::clamp(seconds, lower, upper);
    return bounded(std::chrono::milliseconds(std::llround(inRange * 1000.0)));
}

int ScanCountRange::bounded(int value) const {
    return static_cast<int>(boundedCount(value, minimum, maximum, step));
}

ScanSettings ScanSettings::bounded() const {
    ScanSettings result = *this;
    switch (method) {
    case ScanMethod::off:
    case ScanMethod::oneSwitch:
    case ScanMethod::twoSwitches:
        break;
    default:
        result.method = ScanMethod::off;
        break;
    }
    result.interval = ScanRanges::interval.bounded(interval);
    result.firstItemExtraPercent = ScanRanges::firstItemExtraPercent.bounded(firstItemExtraPercent);
    result.loops = ScanRanges::loops.bounded(loops);
    result.acceptance = ScanRanges::acceptance.bounded(acceptance);
    result.ignoreRepeats = ScanRanges::ignoreRepeats.bounded(ignoreRepeats);
    return result;
}

std::chrono::milliseconds ScanSettings::firstItemTime() const {
    // Whole milliseconds, rounded to the nearest (the interval is a whole number of them).
    const long long extra = (interval.count() * firstItemExtraPercent + 50) / 100;
    return interval + std::chrono::milliseconds(extra);
}
