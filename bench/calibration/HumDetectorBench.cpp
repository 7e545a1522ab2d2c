// The hum detector fed simulated readings as fast as it takes them. Counters:
//   readings/s  how many readings it takes a second (its time per reading is the inverse);
//   false_hums  hums accepted in ten minutes of noise-only readings (wanted: 0);
//   missed      of a scripted run of 100 hums (0.3 s and 2 s), those not found or found with the
//               wrong length class (wanted: 0);
//   accept_lag_ms  the latest acceptance after the hum's true start plus the acceptance time
//                  (accept_lag_mean_ms: on average);
//   end_lag_ms     the latest end decision after the hum's true end plus the dip window
//                  (end_lag_mean_ms: on average). A wild reading within the dip window after a
//                  hum lengthens it, so the latest end comes up to a dip window later.
#include "HumDetector.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

struct Tone {
    double start;
    double seconds;
};

// `seconds` of readings at `rate` a second with a jitter of ±30 % of a period: quiet at 2.5 with
// noise of ±1.2 and a wild reading at 10 every 0.4-1.6 s; during a tone, 7.5 with the same noise.
std::vector<ClaritySample> readings(double seconds, double rate, const std::vector<Tone>& tones, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> wobble(-1.0, 1.0);
    std::uniform_int_distribution<long> wild(static_cast<long>(0.4 * rate), static_cast<long>(1.6 * rate));
    std::vector<ClaritySample> out;
    const long count = std::lround(seconds * rate);
    out.reserve(static_cast<size_t>(count));
    size_t tone = 0;
    long nextWild = wild(random);
    for (long i = 0; i < count; ++i) {
        const double t = (static_cast<double>(i) + 0.3 * wobble(random)) / rate;
        while (tone < tones.size() && t >= tones[tone].start + tones[tone].seconds)
            ++tone;
        const bool humming = tone < tones.size() && t >= tones[tone].start;
        double value = (humming ? 7.5 : 2.5) + 1.2 * wobble(random);
        if (i == nextWild) {
            value = 10.0;
            nextWild += wild(random);
        }
        out.push_back({t, std::clamp(value, 0.0, 10.0)});
    }
    return out;
}

// 100 hums, short (0.3 s) and long (2 s) in a fixed shuffled order, each followed by 1-3 s of quiet.
std::vector<Tone> script() {
    std::mt19937 random(3);
    std::uniform_real_distribution<double> pause(1.0, 3.0);
    std::vector<Tone> tones;
    double t = 1.0;
    for (int i = 0; i < 100; ++i) {
        const double length = (random() % 2 == 0) ? 0.3 : 2.0;
        tones.push_back({t, length});
        t += length + pause(random);
    }
    return tones;
}

void feedAt500(benchmark::State& state) {
    const std::vector<ClaritySample> samples = readings(600.0, 500.0, script(), 9);
    size_t hums = 0;
    for (auto _ : state) {
        HumDetector detector;
        for (const ClaritySample& s : samples)
            for (const HumEvent& e : detector.feed(s))
                hums += e.kind == HumEvent::Kind::humEnded;
        benchmark::DoNotOptimize(hums);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(samples.size()));
    state.counters["readings/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(samples.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(feedAt500)->Name("HumDetector/feed/500_readings_a_second_for_10_minutes")->Unit(benchmark::kMillisecond);

void noiseOnly(benchmark::State& state) {
    const double rate = static_cast<double>(state.range(0));
    const std::vector<ClaritySample> samples = readings(600.0, rate, {}, 17);
    size_t falseHums = 0;
    for (auto _ : state) {
        falseHums = 0;
        HumDetector detector;
        for (const ClaritySample& s : samples)
            for (const HumEvent& e : detector.feed(s))
                falseHums += e.kind == HumEvent::Kind::humAccepted;
    }
    state.counters["false_hums"] = static_cast<double>(falseHums);
}
BENCHMARK(noiseOnly)->Name("HumDetector/noise_only_10_minutes")->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

void scriptedRun(benchmark::State& state) {
    const double rate = static_cast<double>(state.range(0));
    const std::vector<Tone> tones = script();
    const std::vector<ClaritySample> samples = readings(tones.back().start + 5.0, rate, tones, 21);
    HumDetectorRules rules;
    rules.cutoffSeconds = 1.0;
    size_t missed = 0;
    double acceptLag = 0.0, endLag = 0.0, acceptLagSum = 0.0, endLagSum = 0.0;
    size_t found = 0;
    for (auto _ : state) {
        std::vector<HumEvent> ended, accepted;
        HumDetector detector(rules);
        for (const ClaritySample& s : samples)
            for (const HumEvent& e : detector.feed(s))
                (e.kind == HumEvent::Kind::humEnded ? ended : accepted).push_back(e);
        std::erase_if(accepted, [](const HumEvent& e) { return e.kind != HumEvent::Kind::humAccepted; });
        missed = 0;
        acceptLag = endLag = acceptLagSum = endLagSum = 0.0;
        found = 0;
        for (const Tone& tone : tones) {
            const double end = tone.start + tone.seconds;
            const auto hum = std::find_if(ended.begin(), ended.end(), [&](const HumEvent& e) {
                // A wild reading just before the hum, within the dip window, starts it early.
                return e.start >= tone.start - rules.dipSeconds - rules.smoothingSeconds && e.start < end;
            });
            if (hum == ended.end() || hum->isLong != (tone.seconds > rules.cutoffSeconds)) {
                ++missed;
                continue;
            }
            ++found;
            const double lateEnd = hum->at - (end + rules.dipSeconds);
            endLag = std::max(endLag, lateEnd);
            endLagSum += lateEnd;
            for (const HumEvent& a : accepted)
                if (a.start == hum->start) {
                    const double lateAccept = a.at - (tone.start + rules.acceptanceSeconds);
                    acceptLag = std::max(acceptLag, lateAccept);
                    acceptLagSum += lateAccept;
                }
        }
    }
    state.counters["missed"] = static_cast<double>(missed);
    const double hums = static_cast<double>(std::max<size_t>(found, 1));
    state.counters["accept_lag_ms"] = acceptLag * 1000.0;
    state.counters["accept_lag_mean_ms"] = acceptLagSum / hums * 1000.0;
    state.counters["end_lag_ms"] = endLag * 1000.0;
    state.counters["end_lag_mean_ms"] = endLagSum / hums * 1000.0;
}
BENCHMARK(scriptedRun)->Name("HumDetector/scripted_100_hums")->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace
