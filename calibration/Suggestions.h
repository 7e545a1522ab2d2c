#pragma once

#include "ClarityHistory.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

// The values the calibration page suggests from what was recorded during the visit. Pure
// functions: the page shows what they say and changes nothing until the user presses "Use".
namespace Suggestions {

// What a suggestion still needs when it has no value.
enum class Missing {
    none,
    hums,   // too few hums that stand out from the quiet (or, for the cutoff, too few in the log)
    time,   // enough hums, but not yet enough seconds of readings
    spread, // enough hums, but short and long ones are not told apart by a clear gap
};

struct ThresholdRules {
    double smoothingSeconds = 0.1; // readings are averaged over this window, centred
    double rise = 1.5;             // a hum rises at least this far above the 10th percentile
    double mergeSeconds = 0.15;    // dips shorter than this inside a hum do not split it
    double minHumSeconds = 0.12;   // shorter rises (a noisy reading or two) are not hums
    double quietDistance = 0.5;    // quiet readings are this far from every hum
    size_t minPeaks = 3;
    double minSeconds = 5.0;
    double step = 0.1; // the slider's step on the 0-10 scale
};

struct Threshold {
    std::optional<double> value; // on the 0-10 scale, rounded to the step
    Missing missing = Missing::hums;
    size_t peaks = 0;
    double quiet = 0.0;
    double medianPeak = 0.0;
};

// The threshold halfway between the quiet level and the median hum peak. Hums are the stretches
// where the lightly smoothed readings rise at least `rise` above the recording's 10th percentile;
// the peak of each is its highest smoothed reading. Rises shorter than `minHumSeconds` are noise: the
// light smoothing alone lets a single wild reading through. The quiet level is the 90th percentile of the
// readings more than `quietDistance` from every hum (not only from its highest point: a long hum's
// own readings away from its peak would otherwise count as quiet); with no such reading, the 10th
// percentile. A value once `minPeaks` hums and `minSeconds` of readings were seen.
Threshold suggestThreshold(const std::deque<ClaritySample>& readings, const ThresholdRules& rules = {});

struct CutoffRules {
    size_t minHums = 4;
    size_t minEachSide = 2;
    double minGap = 0.2;
    double step = 0.05;
    double lowest = 0.1;
    double highest = 3.0;
};

struct Cutoff {
    std::optional<double> value; // seconds, rounded to the step, within lowest..highest
    Missing missing = Missing::hums;
};

// The middle of the widest gap (at least `minGap`) between consecutive hum lengths, sorted, with
// at least `minEachSide` hums on each side of it; a value once the log holds `minHums` hums.
Cutoff suggestCutoff(std::vector<double> lengths, const CutoffRules& rules = {});

// The p-th percentile (0-100) of the values, by linear interpolation between the closest ranks;
// 0 for none.
double percentile(std::vector<double> values, double p);

} // namespace Suggestions
