/*
 * Derives two settings from recorded data. suggestThreshold smooths the readings, finds the hums
 * that rise above a low percentile and goes halfway between the quiet level and the median peak;
 * suggestCutoff splits the sorted hum lengths at their widest gap. Both work only on their
 * arguments and return before setting `value` when the data falls short.
 */
#include "Suggestions.h"

#include <algorithm>
#include <cmath>

namespace Suggestions {

double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    // Interpolates between neighbours: for 1, 2, 3, 10 and p = 90 the rank is 2.7, which gives 3 +
    // 7 * 0.7 = 7.9.
    const double rank = std::clamp(p, 0.0, 100.0) / 100.0 * static_cast<double>(values.size() - 1);
    const size_t below = static_cast<size_t>(std::floor(rank));
    const size_t above = std::min(below + 1, values.size() - 1);
    const double part = rank - static_cast<double>(below);
    return values[below] + (values[above] - values[below]) * part;
}

namespace {

double roundTo(double value, double step) {
    return std::round(value / step) * step;
}

// The centred moving average over `seconds`, one value per reading.
std::vector<double> smoothed(const std::deque<ClaritySample>& readings, double seconds) {
    std::vector<double> out(readings.size());
    const double half = seconds / 2.0;
    // Both ends only move forward, so each reading is added once and subtracted at most once. This
    // needs readings in time order.
    size_t from = 0, to = 0;
    double sum = 0.0;
    for (size_t i = 0; i < readings.size(); ++i) {
        const double t = readings[i].time;
        while (to < readings.size() && readings[to].time <= t + half)
            sum += readings[to++].value;
        while (readings[from].time < t - half)
            sum -= readings[from++].value;
        // Reading i lies in its own window, so the count is at least 1; near the ends the average
        // simply covers fewer readings.
        out[i] = sum / static_cast<double>(to - from);
    }
    return out;
}

struct Hum {
    double start = 0.0;
    double end = 0.0;
    double peak = 0.0;
};

} // namespace

Threshold suggestThreshold(const std::deque<ClaritySample>& readings, const ThresholdRules& rules) {
    Threshold result;
    if (readings.empty())
        return result;
    std::vector<double> values;
    values.reserve(readings.size());
    for (const ClaritySample& s : readings)
        values.push_back(s.value);
    const double low = percentile(values, 10.0);
    const double level = low + rules.rise;
    const std::vector<double> smooth = smoothed(readings, rules.smoothingSeconds);

    std::vector<Hum> hums;
    bool inHum = false;
    for (size_t i = 0; i < readings.size(); ++i) {
        const double t = readings[i].time;
        if (smooth[i] >= level) {
            if (!inHum) {
                // The dip is measured from the last reading at or above the level: with
                // mergeSeconds at 0.5, a hum that ended at 4.0 goes on at 4.3.
                if (!hums.empty() && t - hums.back().end < rules.mergeSeconds)
                    ; // a short dip: the same hum goes on
                else
                    hums.push_back(Hum{t, t, smooth[i]});
                inHum = true;
            }
            hums.back().end = t;
            hums.back().peak = std::max(hums.back().peak, smooth[i]);
        } else {
            inHum = false;
        }
    }
    // Done after the merging, so bursts joined into one hum are judged by their joint length. A
    // hum of a single reading has length 0.
    std::erase_if(hums, [&](const Hum& hum) { return hum.end - hum.start < rules.minHumSeconds; });
    result.peaks = hums.size();

    std::vector<double> quiet;
    size_t h = 0;
    for (const ClaritySample& s : readings) {
        // Hums and readings are both in time order, so hums that lie too far back are passed once
        // and not looked at again.
        while (h < hums.size() && hums[h].end + rules.quietDistance < s.time)
            ++h;
        const bool near = h < hums.size() && s.time >= hums[h].start - rules.quietDistance;
        if (!near)
            quiet.push_back(s.value);
    }
    // When every reading lies near a hum, the low percentile stands in for the quiet level.
    result.quiet = quiet.empty() ? low : percentile(quiet, 90.0);
    std::vector<double> peaks;
    for (const Hum& hum : hums)
        peaks.push_back(hum.peak);
    result.medianPeak = percentile(peaks, 50.0);

    // The quiet level, the peak count and the median peak are already filled in, so the caller
    // gets them even without a value.
    if (hums.size() < rules.minPeaks) {
        result.missing = Missing::hums;
        return result;
    }
    if (readings.back().time - readings.front().time < rules.minSeconds) {
        result.missing = Missing::time;
        return result;
    }
    result.missing = Missing::none;
    // For example, quiet 1.2 and median peak 7.0 give 4.1, which a step of 0.5 rounds to 4.0.
    const double middle = result.quiet + 0.5 * (result.medianPeak - result.quiet);
    result.value = std::clamp(roundTo(middle, rules.step), 0.0, 10.0);
    return result;
}

Cutoff suggestCutoff(std::vector<double> lengths, const CutoffRules& rules) {
    Cutoff result;
    if (lengths.size() < rules.minHums || lengths.size() < 2 * rules.minEachSide) {
        result.missing = Missing::hums;
        return result;
    }
    std::sort(lengths.begin(), lengths.end());
    double widest = 0.0;
    std::optional<double> middle;
    // Gap i lies between lengths[i - 1] and lengths[i]: i hums below it, size - i above.
    for (size_t i = rules.minEachSide; i + rules.minEachSide <= lengths.size(); ++i) {
        const double gap = lengths[i] - lengths[i - 1];
        // For 1.0, 1.2, 3.0, 3.2 with one hum required on each side, the widest gap is 1.8 and the
        // middle 2.1. Of equal gaps the lowest wins, and the 1e-9 admits a gap of just minGap
        // despite rounding.
        if (gap >= rules.minGap - 1e-9 && gap > widest) {
            widest = gap;
            middle = (lengths[i] + lengths[i - 1]) / 2.0;
        }
    }
    if (!middle) {
        result.missing = Missing::spread;
        return result;
    }
    result.missing = Missing::none;
    // Clamped after rounding, so the bounds hold even where they are not multiples of the step.
    result.value = std::clamp(roundTo(*middle, rules.step), rules.lowest, rules.highest);
    return result;
}

} // namespace Suggestions
