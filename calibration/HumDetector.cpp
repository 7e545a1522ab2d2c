#include "HumDetector.h"

#include "HumLog.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Times on the readings' clock are sums and differences of doubles: a hum that lasts exactly the
// acceptance time, or a dip of exactly the dip window, must not fall on the wrong side by rounding.
constexpr double slack = 1e-9;
// The running sum of the smoothing window is worked out afresh this often, so that rounding does
// not pile up over hours of readings.
constexpr std::size_t resumEvery = 4096;

// A reading as the detector takes it: none when its time or value is not a number, its value
// within 0-10, its time no earlier than the newest reading's.
std::optional<ClaritySample> taken(const ClaritySample& sample, std::optional<double> newest) {
    if (!std::isfinite(sample.time) || std::isnan(sample.value))
        return std::nullopt;
    ClaritySample s{sample.time, std::clamp(sample.value, 0.0, 10.0)};
    if (newest && s.time < *newest)
        s.time = *newest;
    return s;
}

HumDetectorRules bounded(HumDetectorRules rules) {
    rules.smoothingSeconds = std::max(0.0, rules.smoothingSeconds);
    rules.hysteresis = std::max(0.0, rules.hysteresis);
    rules.dipSeconds = std::max(0.0, rules.dipSeconds);
    rules.acceptanceSeconds = std::max(0.0, rules.acceptanceSeconds);
    return rules;
}

} // namespace

HumDetector::HumDetector(const HumDetectorRules& rules) : _rules(bounded(rules)) {}

void HumDetector::setRules(const HumDetectorRules& rules) {
    _rules = bounded(rules);
    _inHum = false;
    _accepted = false;
    _previousAbove = false;
}

void HumDetector::reset() {
    _window.clear();
    _sum = 0.0;
    _sinceResum = 0;
    _newest.reset();
    _inHum = false;
    _accepted = false;
    _previousAbove = false;
}

std::optional<double> HumDetector::smoothed() const {
    if (_window.empty())
        return std::nullopt;
    return _sum / static_cast<double>(_window.size());
}

double HumDetector::smoothedAdd(const ClaritySample& sample) {
    _window.push_back(sample);
    _sum += sample.value;
    // The window holds the readings of (t - smoothing, t]; the newest always stays.
    while (_window.size() > 1 && _window.front().time <= sample.time - _rules.smoothingSeconds) {
        _sum -= _window.front().value;
        _window.pop_front();
    }
    if (++_sinceResum >= resumEvery) {
        _sinceResum = 0;
        _sum = 0.0;
        for (const ClaritySample& s : _window)
            _sum += s.value;
    }
    return _sum / static_cast<double>(_window.size());
}

void HumDetector::endHum(double at, Events& out) {
    const double length = _lastAbove - _start;
    HumEvent event;
    event.kind = _accepted ? HumEvent::Kind::humEnded : HumEvent::Kind::humRejected;
    event.at = at;
    event.start = _start;
    event.length = length;
    event.isLong = _accepted && !HumLog::isShort(length, _rules.cutoffSeconds);
    out.push_back(event);
    _inHum = false;
    _accepted = false;
}

HumDetector::Events HumDetector::feed(const ClaritySample& sample) {
    Events out;
    const std::optional<ClaritySample> s = taken(sample, _newest);
    if (!s)
        return out;
    _newest = s->time;
    // The dip window closed before this reading (a dip, or no readings at all): the hum ended at
    // its last reading above, whatever this reading says.
    if (_inHum && s->time - _lastAbove >= _rules.dipSeconds - slack)
        endHum(s->time, out);
    const double value = smoothedAdd(*s);
    const double previous = std::exchange(_previousTime, s->time);
    const bool wasAbove = std::exchange(_previousAbove, false);
    if (!_inHum) {
        if (value <= _rules.humLevel)
            return out;
        _inHum = true;
        _accepted = false;
        _start = _lastAbove = s->time;
        _aboveSeconds = 0.0;
        _previousAbove = s->value > _rules.humLevel;
        out.push_back(HumEvent{HumEvent::Kind::humStarted, s->time, s->time, 0.0, false});
    } else if (value >= _rules.humLevel - _rules.hysteresis) {
        _lastAbove = s->time;
        // Until it is accepted, a hum must last the acceptance time in one stretch of readings that
        // are above by their own value, not only by the smoothing: the dip window joins the parts
        // of an accepted hum, but spikes of noise, and the trailing mean's tail after each, are no
        // hum however close together they come.
        const bool itselfAbove = s->value >= _rules.humLevel - _rules.hysteresis;
        if (itselfAbove && wasAbove)
            _aboveSeconds += s->time - previous;
        else if (!itselfAbove)
            _aboveSeconds = 0.0;
        _previousAbove = itselfAbove;
    } else {
        _aboveSeconds = 0.0;
        return out;
    }
    if (!_accepted && _aboveSeconds >= _rules.acceptanceSeconds - slack) {
        _accepted = true;
        out.push_back(HumEvent{HumEvent::Kind::humAccepted, s->time, _start, _lastAbove - _start, false});
    }
    return out;
}

HumDetector::Events HumDetector::flush(double now) {
    Events out;
    if (!std::isfinite(now))
        return out;
    if (_newest)
        now = std::max(now, *_newest);
    if (_inHum && now - _lastAbove >= _rules.dipSeconds - slack)
        endHum(now, out);
    return out;
}

// ---- The learning step ----

Suggestions::ThresholdRules HumLearning::Rules::learningThreshold() {
    Suggestions::ThresholdRules rules;
    rules.minPeaks = 3;
    rules.minSeconds = 0.0; // three hums are enough, however quickly they came
    return rules;
}

Suggestions::CutoffRules HumLearning::Rules::learningCutoff() {
    Suggestions::CutoffRules rules;
    rules.minHums = 6;
    rules.minEachSide = 3;
    return rules;
}

HumLearning::HumLearning() : HumLearning(Rules{}) {}

HumLearning::HumLearning(const Rules& rules) : _rules(rules) {}

void HumLearning::reset() {
    _readings.clear();
}

void HumLearning::feed(const ClaritySample& sample) {
    std::optional<double> newest;
    if (!_readings.empty())
        newest = _readings.back().time;
    const std::optional<ClaritySample> s = taken(sample, newest);
    if (!s)
        return;
    _readings.push_back(*s);
    while (_readings.front().time < s->time - _rules.keepSeconds)
        _readings.pop_front();
}

HumLearning::Findings HumLearning::findings() const {
    Findings f;
    if (_readings.empty())
        return f;
    Suggestions::ThresholdRules rules = _rules.threshold;
    rules.minPeaks = wanted();
    const Suggestions::Threshold t = Suggestions::suggestThreshold(_readings, rules);
    f.quiet = t.quiet;
    f.medianPeak = t.medianPeak;
    if (t.peaks >= wanted() && t.medianPeak - t.quiet < rules.rise) {
        f.outcome = Outcome::tooLittleDifference;
        return f;
    }
    if (!t.value) {
        // Fewer hums than wanted stand out. Were there hums that rise only a little (most of
        // them short of the margin), rather than pauses?
        Suggestions::ThresholdRules faintRules = rules;
        faintRules.rise = rules.rise / 3.0;
        const Suggestions::Threshold faint = Suggestions::suggestThreshold(_readings, faintRules);
        if (faint.peaks >= wanted() && 2 * t.peaks < faint.peaks) {
            f.outcome = Outcome::tooLittleDifference;
            f.quiet = faint.quiet;
            f.medianPeak = faint.medianPeak;
        }
        return f;
    }
    HumDetectorRules detectorRules = _rules.detector;
    detectorRules.humLevel = *t.value;
    HumDetector detector(detectorRules);
    for (const ClaritySample& s : _readings)
        for (const HumEvent& e : detector.feed(s))
            if (e.kind == HumEvent::Kind::humEnded)
                f.lengths.push_back(e.length);
    f.hums = f.lengths.size();
    if (f.hums < wanted())
        return f;
    f.level = t.value;
    f.outcome = Outcome::found;
    if (_rules.twoSwitches) {
        const Suggestions::Cutoff c = Suggestions::suggestCutoff(f.lengths, _rules.cutoff);
        f.cutoff = c.value;
        if (!c.value)
            f.outcome = Outcome::lengthsNotApart;
    }
    return f;
}
