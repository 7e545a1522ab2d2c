#pragma once

#include <cmath>
#include <cstdint>

// Hum durations travel to and from the device as 16-bit counts of 40 ms: the hum-duration
// settings ('d') and the length of the last hum ('l'). Every conversion between counts and seconds
// goes through here.
namespace HumDurationUnit {

constexpr int millisecondsPerCount = 40;
constexpr float secondsPerCount = static_cast<float>(millisecondsPerCount) / 1000.0f;
constexpr double secondsPerCountExact = static_cast<double>(millisecondsPerCount) / 1000.0;

// A stored duration (the cutoff) in seconds, computed in 32-bit floating point: 37 counts are
// exactly 1.48f.
inline float secondsOf(uint16_t counts) {
    return static_cast<float>(counts) * static_cast<float>(millisecondsPerCount) / 1000.0f;
}

// A reading (the last hum's length) in seconds.
inline double readingSecondsOf(uint16_t counts) {
    return counts * secondsPerCountExact;
}

// Seconds to counts for the 16-bit fields: truncated toward zero, clamped into 0..65535, and 0 for
// a value that is not a number.
inline uint16_t countsOf(float seconds) {
    const float counts = seconds / secondsPerCount;
    if (std::isnan(counts) || counts <= 0.0f)
        return 0;
    if (counts >= 65535.0f)
        return 65535;
    return static_cast<uint16_t>(counts); // truncation toward zero
}

} // namespace HumDurationUnit
