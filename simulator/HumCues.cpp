#include "HumCues.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int64_t TicksPerCount = HumCues::Count / HumCues::Tick;
constexpr int64_t SpikeTicks = 10;   // a spike lasts one reading at 50 a second
constexpr uint64_t SpikeOdds = 60;   // about one spike window in 60 (one spike in some 1.2 s)

// A well-mixed 64-bit value of `x` (splitmix64's finaliser).
uint64_t mix(uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// A value in [0, 1) drawn from `x`.
float unit(uint64_t x) {
    return static_cast<float>(mix(x) >> 40) / static_cast<float>(1ULL << 24);
}

bool spikeWindow(int64_t window) {
    return mix(static_cast<uint64_t>(window) ^ 0x5b1e5ULL) % SpikeOdds == 0;
}

int64_t floorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

HumCues::HumCues(Clock::time_point epoch) : _epoch(epoch) {}

int64_t HumCues::tickOf(Clock::time_point t) const {
    return floorDiv(std::chrono::duration_cast<std::chrono::nanoseconds>(t - _epoch).count(),
                    std::chrono::duration_cast<std::chrono::nanoseconds>(Tick).count());
}

float HumCues::levelAt(Cue::Kind kind, int64_t tick) {
    const float r = unit(static_cast<uint64_t>(tick));
    switch (kind) {
    case Cue::Kind::hum:
        return HumLevel + LevelNoise * (2.0f * r - 1.0f);
    case Cue::Kind::quiet:
        break;
    case Cue::Kind::noise: {
        // Spikes never come in two neighbouring windows: each stays shorter than a count.
        const int64_t window = floorDiv(tick, SpikeTicks);
        if (spikeWindow(window) && !spikeWindow(window - 1))
            return SpikeLevel;
        return NoiseLow + (NoiseHigh - NoiseLow) * r;
    }
    }
    return QuietLevel + LevelNoise * (2.0f * r - 1.0f);
}

float HumCues::clarity(Cue::Kind kind, Clock::time_point now) const {
    return levelAt(kind, tickOf(now));
}

std::optional<Cue::Kind> HumCues::kindAtTick(int64_t tick) const {
    if (_held)
        return Cue::Kind::hum;
    for (const Stretch& s : _queue) {
        if (tick < s.start)
            break;
        if (tick < s.end)
            return s.kind;
    }
    return std::nullopt;
}

std::optional<Cue::Kind> HumCues::kindAt(Clock::time_point now) const {
    return kindAtTick(tickOf(now));
}

void HumCues::endRun(int64_t tick) {
    if (!_runStart)
        return;
    const int64_t counts = (tick - *_runStart) / TicksPerCount; // whole counts, as a counter has
    _runStart.reset();
    if (counts < 1)
        return; // too short for the device to take it as a hum
    _lastHum = static_cast<uint16_t>(std::min<int64_t>(counts, UINT16_MAX));
    ++_humCount;
}

void HumCues::advance(Clock::time_point now, float threshold) {
    const int64_t last = tickOf(now);
    while (_next <= last) {
        while (!_queue.empty() && _queue.front().end <= _next)
            _queue.pop_front();
        if (!_held && !_runStart && (_queue.empty() || _queue.front().start > last)) {
            _next = last + 1; // nothing plays until now: nothing to measure
            break;
        }
        const std::optional<Cue::Kind> kind = kindAtTick(_next);
        const bool above = kind && levelAt(*kind, _next) > threshold;
        if (above && !_runStart)
            _runStart = _next;
        else if (!above && _runStart)
            endRun(_next);
        ++_next;
    }
}

void HumCues::push(Cue cue, Clock::time_point now, float threshold) {
    advance(now, threshold);
    if (!std::isfinite(cue.seconds) || cue.seconds <= 0.0)
        return;
    const double seconds = std::min(cue.seconds, LongestCue);
    const auto ticks = std::max<int64_t>(
        1, std::llround(seconds / std::chrono::duration<double>(Tick).count()));
    const int64_t start = _queue.empty() ? _next : _queue.back().end;
    _queue.push_back(Stretch{cue.kind, start, start + ticks});
}

void HumCues::settle(float threshold) {
    const std::optional<Cue::Kind> kind = kindAtTick(_next);
    if (_runStart && !(kind && levelAt(*kind, _next) > threshold))
        endRun(_next); // a hum let go of ends at once, not at the next reading
}

void HumCues::hold(bool on, Clock::time_point now, float threshold) {
    advance(now, threshold);
    _held = on;
    settle(threshold);
}

void HumCues::clear(Clock::time_point now, float threshold) {
    advance(now, threshold);
    _queue.clear();
    _held = false;
    settle(threshold);
}
