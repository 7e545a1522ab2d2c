// Hums told apart from quiet in recorded patterns of clarity readings, fed as timestamped samples,
// and the learning of the hum level (and cutoff) from three hums.
#include "HumDetector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Kind = HumEvent::Kind;

struct Tone {
    double start;   // s
    double seconds; // length
    double level;   // the reading while humming, before noise
};

// Seconds without any reading (the line or the device fell silent).
struct Silence {
    double start;
    double seconds;
};

// A recorded pattern: `quiet` with uniform noise of ±`noise`, tones at their levels, `rate`
// readings a second whose times wander by up to ±`jitter` of a period, none during a silence;
// every value clipped into 0-10 as the device's are unless `clip` is off.
struct Pattern {
    Pattern(double seconds_, double quiet_, double noise_, std::vector<Tone> tones_, double rate_ = 50.0,
            double jitter_ = 0.0, std::vector<Silence> silences_ = {}, unsigned seed_ = 11, bool clip_ = true)
        : seconds(seconds_), quiet(quiet_), noise(noise_), tones(std::move(tones_)), rate(rate_), jitter(jitter_),
          silences(std::move(silences_)), seed(seed_), clip(clip_) {}

    double seconds;
    double quiet;
    double noise;
    std::vector<Tone> tones;
    double rate;
    double jitter;
    std::vector<Silence> silences;
    unsigned seed;
    bool clip;

    std::vector<ClaritySample> samples() const {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> wobble(-1.0, 1.0);
        std::vector<ClaritySample> out;
        const long count = std::lround(seconds * rate);
        for (long i = 0; i < count; ++i) {
            const double t = (static_cast<double>(i) + jitter * wobble(random)) / rate;
            const double n = noise * wobble(random);
            if (std::any_of(silences.begin(), silences.end(),
                            [&](const Silence& s) { return t >= s.start && t < s.start + s.seconds; }))
                continue;
            double value = quiet;
            for (const Tone& tone : tones)
                if (t >= tone.start && t < tone.start + tone.seconds)
                    value = tone.level;
            value += n;
            out.push_back({t, clip ? std::clamp(value, 0.0, 10.0) : value});
        }
        return out;
    }
};

std::vector<Tone> evenTones(int count, double every, double seconds, double level, double first = 1.0) {
    std::vector<Tone> tones;
    for (int i = 0; i < count; ++i)
        tones.push_back({first + i * every, seconds, level});
    return tones;
}

struct Heard {
    HumEvent event;
    double fedAt; // the time of the reading (or flush) whose call returned it
};

// Feeds every sample, then flushes a second after the last.
std::vector<Heard> run(HumDetector& detector, const std::vector<ClaritySample>& samples) {
    std::vector<Heard> heard;
    for (const ClaritySample& s : samples)
        for (const HumEvent& e : detector.feed(s))
            heard.push_back({e, s.time});
    const double end = samples.empty() ? 0.0 : samples.back().time + 1.0;
    for (const HumEvent& e : detector.flush(end))
        heard.push_back({e, end});
    return heard;
}

std::vector<HumEvent> ofKind(const std::vector<Heard>& heard, Kind kind) {
    std::vector<HumEvent> out;
    for (const Heard& h : heard)
        if (h.event.kind == kind)
            out.push_back(h.event);
    return out;
}

struct DetectCase {
    DetectCase(std::string name_, Pattern pattern_, HumDetectorRules rules_, std::vector<double> lengths_,
               std::vector<bool> isLong_ = {})
        : name(std::move(name_)), pattern(std::move(pattern_)), rules(rules_), lengths(std::move(lengths_)),
          isLong(std::move(isLong_)) {}

    std::string name;
    Pattern pattern;
    HumDetectorRules rules;
    std::vector<double> lengths; // the hums that end accepted, in order
    std::vector<bool> isLong;    // for each of them; empty: all short
};

void PrintTo(const DetectCase& c, std::ostream* os) {
    *os << c.name;
}

class DetectTable : public ::testing::TestWithParam<DetectCase> {};

HumDetectorRules withAcceptance(double seconds) {
    HumDetectorRules rules;
    rules.acceptanceSeconds = seconds;
    return rules;
}

HumDetectorRules withCutoff(double seconds) {
    HumDetectorRules rules;
    rules.cutoffSeconds = seconds;
    return rules;
}

HumDetectorRules withHysteresis(double below) {
    HumDetectorRules rules;
    rules.hysteresis = below;
    return rules;
}

} // namespace

TEST_P(DetectTable, FindsTheHumsWithTheirLengthsAndNothingElse) {
    const DetectCase& c = GetParam();
    HumDetector detector(c.rules);
    const std::vector<Heard> heard = run(detector, c.pattern.samples());
    const std::vector<HumEvent> ended = ofKind(heard, Kind::humEnded);
    ASSERT_EQ(ended.size(), c.lengths.size());
    // The trailing mean delays the start and the end alike: a length is off by at most a period
    // (and the jitter), plus what the smoothing makes of the noise at the edges.
    const double tolerance = 1.0 / c.pattern.rate * (1.0 + 2.0 * c.pattern.jitter) + c.rules.smoothingSeconds;
    for (size_t i = 0; i < ended.size(); ++i) {
        EXPECT_NEAR(ended[i].length, c.lengths[i], tolerance) << "hum " << i;
        const bool isLong = c.isLong.empty() ? false : static_cast<bool>(c.isLong[i]);
        EXPECT_EQ(ended[i].isLong, isLong) << "hum " << i << " of " << ended[i].length << " s";
    }
    EXPECT_EQ(ofKind(heard, Kind::humAccepted).size(), c.lengths.size());
    EXPECT_FALSE(detector.stillHumming());
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, DetectTable,
    ::testing::Values(
        DetectCase{"clean hums at 50 a second", {10, 2.0, 0.4, evenTones(4, 2.0, 0.6, 8.0)}, {}, {0.6, 0.6, 0.6, 0.6}},
        DetectCase{"clean hums at 500 a second",
                   {10, 2.0, 0.4, evenTones(4, 2.0, 0.6, 8.0), 500.0},
                   {},
                   {0.6, 0.6, 0.6, 0.6}},
        DetectCase{"clean hums with jitter and silences in the pauses",
                   {10, 2.0, 0.4, evenTones(4, 2.0, 0.6, 8.0), 50.0, 0.3, {{1.9, 0.5}, {5.8, 1.0}}},
                   {},
                   {0.6, 0.6, 0.6, 0.6}},
        DetectCase{"clean hums at 500 a second with jitter",
                   {10, 2.0, 0.4, evenTones(4, 2.0, 0.6, 8.0), 500.0, 0.3},
                   {},
                   {0.6, 0.6, 0.6, 0.6}},
        // The quiet wanders up to 1.6 below the level, the hums only 1.0 above it.
        DetectCase{"hums near the noise", {10, 4.0, 0.6, evenTones(4, 2.0, 0.8, 6.0)}, {}, {0.8, 0.8, 0.8, 0.8}},
        DetectCase{"hums near the noise at 500 a second",
                   {10, 4.0, 0.6, evenTones(4, 2.0, 0.8, 6.0), 500.0},
                   {},
                   {0.8, 0.8, 0.8, 0.8}},
        DetectCase{"hums below the level", {10, 2.0, 0.4, evenTones(4, 2.0, 0.8, 4.2)}, {}, {}},
        // A dip to the quiet of 0.08 s in the middle of each hum: one hum each.
        DetectCase{"a dip inside a hum",
                   {8, 2.0, 0.4, {{1.0, 0.5, 8.0}, {1.58, 0.5, 8.0}, {4.0, 0.7, 8.0}, {4.78, 0.4, 8.0}}},
                   {},
                   {1.08, 1.18}},
        DetectCase{"a dip inside a hum at 500 a second",
                   {8, 2.0, 0.4, {{1.0, 0.5, 8.0}, {1.58, 0.5, 8.0}}, 500.0},
                   {},
                   {1.08}},
        // 0.2 s of quiet between two tones is longer than the dip window: two hums.
        DetectCase{"two hums with a gap just over the dip window",
                   {6, 2.0, 0.4, {{1.0, 0.5, 8.0}, {1.7, 0.5, 8.0}}},
                   {},
                   {0.5, 0.5}},
        DetectCase{"two hums with a gap just over the dip window at 500 a second",
                   {6, 2.0, 0.4, {{1.0, 0.5, 8.0}, {1.7, 0.5, 8.0}}, 500.0},
                   {},
                   {0.5, 0.5}},
        // No readings for 0.1 s inside a hum: the hum goes on; for 0.3 s: it ended at the last
        // reading before the silence, and the readings after it are a new hum.
        DetectCase{"a short silence inside a hum", {5, 2.0, 0.4, {{1.0, 1.0, 8.0}}, 50.0, 0.0, {{1.4, 0.1}}}, {}, {1.0}},
        DetectCase{"a silence longer than the dip window inside a hum",
                   {5, 2.0, 0.4, {{1.0, 1.0, 8.0}}, 50.0, 0.0, {{1.4, 0.3}}},
                   {},
                   {0.4, 0.3}},
        DetectCase{"long hums",
                   {14, 2.0, 0.4, evenTones(3, 4.0, 2.5, 8.0)},
                   {},
                   {2.5, 2.5, 2.5},
                   {true, true, true}},
        // A microphone that clips: readings at the top of the scale (and beyond it, unclipped) for
        // half a minute are one long hum.
        DetectCase{"saturated readings", {40, 2.0, 0.3, {{2.0, 30.0, 10.0}}}, {}, {30.0}, {true}},
        DetectCase{"saturated readings beyond the scale",
                   {40, 2.0, 0.3, {{2.0, 30.0, 14.0}}, 500.0, 0.2, {}, 5, false},
                   {},
                   {30.0},
                   {true}},
        // A rise shorter than the acceptance time is no hum; one longer is.
        DetectCase{"rises shorter than the acceptance time",
                   {6, 2.0, 0.3, evenTones(4, 1.0, 0.16, 8.0)},
                   withAcceptance(0.25),
                   {}},
        DetectCase{"rises longer than the acceptance time",
                   {6, 2.0, 0.3, evenTones(4, 1.0, 0.34, 8.0)},
                   withAcceptance(0.25),
                   {0.34, 0.34, 0.34, 0.34}},
        // A hum that sags to 4.7 for 0.3 s: below the level of 5, so two hums; with a hysteresis
        // of 0.5 it still lasts there, one hum.
        DetectCase{"a hum sagging below the level",
                   {5, 2.0, 0.05, {{1.0, 0.4, 8.0}, {1.4, 0.3, 4.7}, {1.7, 0.4, 8.0}}},
                   {},
                   {0.4, 0.4}},
        DetectCase{"a hum sagging below the level within the hysteresis",
                   {5, 2.0, 0.05, {{1.0, 0.4, 8.0}, {1.4, 0.3, 4.7}, {1.7, 0.4, 8.0}}},
                   withHysteresis(0.5),
                   {1.1}},
        DetectCase{"short and long by the cutoff",
                   {16, 2.0, 0.4, {{1.0, 0.4, 8.0}, {3.0, 1.2, 8.0}, {6.0, 1.8, 8.0}, {10.0, 2.5, 8.0}}},
                   withCutoff(1.5),
                   {0.4, 1.2, 1.8, 2.5},
                   {false, false, true, true}},
        DetectCase{"short and long by another cutoff",
                   {16, 2.0, 0.4, {{1.0, 0.4, 8.0}, {3.0, 1.2, 8.0}, {6.0, 1.8, 8.0}, {10.0, 2.5, 8.0}}, 500.0},
                   withCutoff(0.8),
                   {0.4, 1.2, 1.8, 2.5},
                   {false, true, true, true}}),
    [](const ::testing::TestParamInfo<DetectCase>& info) {
        std::string name = info.param.name;
        std::replace_if(
            name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
        return name;
    });

// Single readings far above the quiet, and bursts of two, are no hum: the smoothing takes the
// single ones down, and the bursts are rises shorter than the acceptance time.
TEST(HumDetector, SpikesOfOneOrTwoReadingsAreNoHum) {
    for (const double rate : {50.0, 500.0}) {
        for (const int width : {1, 2}) {
            std::vector<ClaritySample> samples = Pattern{20, 2.0, 0.2, {}, rate}.samples();
            for (size_t i = 40; i + 2 < samples.size(); i += 37)
                for (int k = 0; k < width; ++k)
                    samples[i + static_cast<size_t>(k)].value = 10.0;
            HumDetector detector;
            const std::vector<Heard> heard = run(detector, samples);
            EXPECT_TRUE(ofKind(heard, Kind::humAccepted).empty()) << rate << " a second, width " << width;
            EXPECT_TRUE(ofKind(heard, Kind::humEnded).empty()) << rate << " a second, width " << width;
        }
    }
}

// Bursts of noise a dip apart, closer than the dip window, are joined into one rise, but the dip
// does not count towards the acceptance time: however close together, they are no hum that has
// lasted. A hum with such a dip in it is still one hum, accepted once its parts above add up.
TEST(HumDetector, BurstsOfNoiseADipApartAreNoHumThoughTheDipWindowJoinsThem) {
    for (const double rate : {50.0, 500.0}) {
        for (const double apart : {0.06, 0.10, 0.14}) {
            std::vector<ClaritySample> samples = Pattern{20, 2.0, 0.2, {}, rate}.samples();
            const size_t burst = static_cast<size_t>(std::lround(0.03 * rate)); // 30 ms
            const size_t gap = static_cast<size_t>(std::lround(apart * rate));
            for (size_t i = 40; i + 2 * burst + gap < samples.size(); i += static_cast<size_t>(rate)) {
                for (size_t k = 0; k < burst; ++k) {
                    samples[i + k].value = 9.0;
                    samples[i + burst + gap + k].value = 9.0;
                }
            }
            HumDetector detector;
            const std::vector<Heard> heard = run(detector, samples);
            EXPECT_TRUE(ofKind(heard, Kind::humAccepted).empty()) << rate << " a second, " << apart << " s apart";
            EXPECT_FALSE(ofKind(heard, Kind::humRejected).empty()) << rate << " a second, " << apart << " s apart";
        }
        // A buzz: single readings far up, 0.1 s apart for two seconds, which the dip window joins
        // into one rise and the trailing mean carries over the readings after each.
        {
            std::vector<ClaritySample> buzz = Pattern{6, 3.0, 0.2, {}, rate}.samples();
            const size_t every = static_cast<size_t>(std::lround(0.1 * rate));
            const size_t width = std::max<size_t>(1, static_cast<size_t>(std::lround(0.02 * rate))); // 20 ms
            for (size_t i = static_cast<size_t>(rate); i < static_cast<size_t>(3 * rate); i += every)
                for (size_t k = 0; k < width; ++k)
                    buzz[i + k].value = 10.0;
            HumDetector buzzing;
            const std::vector<Heard> heard = run(buzzing, buzz);
            EXPECT_FALSE(ofKind(heard, Kind::humStarted).empty()) << rate << " a second, a buzz";
            EXPECT_TRUE(ofKind(heard, Kind::humAccepted).empty()) << rate << " a second, a buzz";
        }
        // A real hum of 0.4 s with a dip of 0.08 s after its first 0.06 s.
        Pattern hum{4, 2.0, 0.2, {{1.0, 0.06, 8.0}, {1.14, 0.26, 8.0}}, rate};
        HumDetector detector;
        const std::vector<Heard> heard = run(detector, hum.samples());
        const std::vector<HumEvent> accepted = ofKind(heard, Kind::humAccepted);
        ASSERT_EQ(accepted.size(), 1u) << rate;
        ASSERT_EQ(ofKind(heard, Kind::humEnded).size(), 1u) << rate;
        EXPECT_NEAR(ofKind(heard, Kind::humEnded)[0].length, 0.4, 0.1) << rate;
        // Accepted later than without the dip: the dip's time did not count.
        EXPECT_GT(accepted[0].at, accepted[0].start + detector.rules().acceptanceSeconds + 0.03) << rate;
    }
}

// Every decision is made at the reading that makes it, from the readings that have come: a hum
// starts at the first reading whose trailing mean (worked out here by brute force) is above the
// level; it is accepted at the first reading at which it has lasted the acceptance time; it ends
// once the dip window has closed after its last reading above, no sooner.
TEST(HumDetector, DecidesAtTheReadingThatDecidesFromTheReadingsBeforeIt) {
    for (const double rate : {50.0, 500.0}) {
        const Pattern pattern{10, 2.0, 0.6, evenTones(4, 2.0, 0.6, 7.0), rate, 0.3};
        const std::vector<ClaritySample> samples = pattern.samples();
        const HumDetectorRules rules;
        std::vector<double> crossings; // where the trailing mean rises above the level
        bool above = false;
        double lastAbove = -1.0;
        for (size_t i = 0; i < samples.size(); ++i) {
            double sum = 0.0;
            int n = 0;
            for (size_t j = i + 1; j-- > 0 && samples[j].time > samples[i].time - rules.smoothingSeconds;) {
                sum += samples[j].value;
                ++n;
            }
            const bool now = sum / n > rules.humLevel;
            if (now && !above && samples[i].time - lastAbove >= rules.dipSeconds)
                crossings.push_back(samples[i].time);
            if (now)
                lastAbove = samples[i].time;
            above = now;
        }
        HumDetector detector(rules);
        const std::vector<Heard> heard = run(detector, samples);
        std::vector<double> starts;
        for (const Heard& h : heard) {
            EXPECT_EQ(h.event.at, h.fedAt) << "decided later than the reading that decided it";
            if (h.event.kind == Kind::humStarted) {
                starts.push_back(h.event.start);
                EXPECT_EQ(h.event.at, h.event.start);
            }
            if (h.event.kind == Kind::humAccepted) {
                EXPECT_GE(h.event.at - h.event.start, rules.acceptanceSeconds - 1e-9);
                EXPECT_LT(h.event.at - h.event.start, rules.acceptanceSeconds + 2.0 / rate);
            }
            if (h.event.kind == Kind::humEnded) {
                const double last = h.event.start + h.event.length;
                EXPECT_GE(h.event.at - last, rules.dipSeconds - 1e-9);
                EXPECT_LT(h.event.at - last, rules.dipSeconds + 2.0 / rate);
            }
        }
        EXPECT_EQ(starts, crossings) << rate << " a second";
    }
}

// Ten minutes of noise-only readings at 500 a second, with a wide noise and single wild
// readings now and then, give no hum at all.
TEST(HumDetector, TenMinutesOfNoiseAtFiveHundredASecondMakeNoHum) {
    std::vector<ClaritySample> samples = Pattern{600, 2.5, 1.2, {}, 500.0, 0.3, {}, 23}.samples();
    std::mt19937 random(5);
    std::uniform_int_distribution<size_t> every(200, 800);
    for (size_t i = every(random); i < samples.size(); i += every(random))
        samples[i].value = 10.0;
    HumDetector detector;
    const std::vector<Heard> heard = run(detector, samples);
    EXPECT_TRUE(heard.empty()) << heard.size() << " events, the first at " << heard.front().event.at;
}

// Readings that stop in the middle of a hum: the hum is not over while the dip window is open,
// and ends at its last reading once `flush` says the window has closed.
TEST(HumDetector, FlushEndsAHumWhoseReadingsStoppedOnceTheDipWindowHasClosed) {
    const std::vector<ClaritySample> samples = Pattern{1.5, 2.0, 0.3, {{1.0, 2.0, 8.0}}}.samples();
    HumDetector detector;
    for (const ClaritySample& s : samples)
        detector.feed(s);
    ASSERT_TRUE(detector.accepted());
    const double last = samples.back().time;
    EXPECT_TRUE(detector.flush(last + 0.1).empty());
    EXPECT_TRUE(detector.stillHumming());
    const HumDetector::Events events = detector.flush(last + 0.2);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, Kind::humEnded);
    EXPECT_DOUBLE_EQ(events[0].at, last + 0.2);
    EXPECT_NEAR(events[0].start + events[0].length, last, 1e-9);
    EXPECT_FALSE(detector.stillHumming());
}

// A rise shorter than the acceptance time ends as rejected, with its length; with an acceptance
// time of 0 the same rise is a hum, accepted at its first reading.
TEST(HumDetector, ARiseShorterThanTheAcceptanceTimeIsRejectedAndOneOfExactlyThatLengthCounts) {
    // Readings every 20 ms: 7 readings at 8. The trailing mean of three is above the level from the
    // second of them to the one after the last (a rise of 0.12 s); the stretch above by the
    // readings' own value as well runs from that start to the last of them: exactly 0.1 s.
    std::vector<ClaritySample> samples;
    for (int i = 0; i < 100; ++i)
        samples.push_back({i * 0.02, (i >= 20 && i < 27) ? 8.0 : 2.0});
    for (const auto& [acceptance, accepted] : std::vector<std::pair<double, bool>>{{0.1, true}, {0.12, false}, {0.0, true}}) {
        HumDetector detector(withAcceptance(acceptance));
        const std::vector<Heard> heard = run(detector, samples);
        const std::vector<HumEvent> rejected = ofKind(heard, Kind::humRejected);
        const std::vector<HumEvent> ended = ofKind(heard, Kind::humEnded);
        EXPECT_EQ(ended.size(), accepted ? 1u : 0u) << "acceptance " << acceptance;
        EXPECT_EQ(rejected.size(), accepted ? 0u : 1u) << "acceptance " << acceptance;
        for (const HumEvent& e : accepted ? ended : rejected)
            EXPECT_NEAR(e.length, 0.12, 1e-9);
        if (acceptance == 0.0) {
            const std::vector<HumEvent> acc = ofKind(heard, Kind::humAccepted);
            ASSERT_EQ(acc.size(), 1u);
            EXPECT_EQ(acc[0].at, acc[0].start);
        }
    }
}

// Readings from outside: values that are not numbers are dropped, readings older than the newest
// are taken at its time, so that nothing goes backwards.
TEST(HumDetector, TakesBadReadingsWithoutGoingWrong) {
    HumDetector detector;
    EXPECT_TRUE(detector.feed({0.0, std::nan("")}).empty());
    EXPECT_FALSE(detector.smoothed().has_value());
    std::vector<HumEvent> all;
    for (int i = 0; i < 30; ++i) {
        const double t = 1.0 + i * 0.02;
        for (const HumEvent& e : detector.feed({t, 9.0}))
            all.push_back(e);
        for (const HumEvent& e : detector.feed({t - 5.0, 9.0})) // late: taken at t
            all.push_back(e);
        for (const HumEvent& e : detector.feed({t, std::nan("")}))
            all.push_back(e);
    }
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].kind, Kind::humStarted);
    EXPECT_EQ(all[1].kind, Kind::humAccepted);
    for (const HumEvent& e : detector.flush(10.0))
        all.push_back(e);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[2].kind, Kind::humEnded);
    EXPECT_NEAR(all[2].length, 29 * 0.02, 1e-9);
}

// ---- Learning ----

namespace {

struct LearnCase {
    LearnCase(std::string name_, Pattern pattern_, bool twoSwitches_, HumLearning::Outcome outcome_,
              size_t hums_ = 0)
        : name(std::move(name_)), pattern(std::move(pattern_)), twoSwitches(twoSwitches_), outcome(outcome_),
          hums(hums_) {}

    std::string name;
    Pattern pattern;
    bool twoSwitches;
    HumLearning::Outcome outcome;
    size_t hums;
};

void PrintTo(const LearnCase& c, std::ostream* os) {
    *os << c.name;
}

class LearnTable : public ::testing::TestWithParam<LearnCase> {};

HumLearning::Findings learn(const Pattern& pattern, bool twoSwitches) {
    HumLearning::Rules rules;
    rules.twoSwitches = twoSwitches;
    HumLearning learning(rules);
    for (const ClaritySample& s : pattern.samples())
        learning.feed(s);
    return learning.findings();
}

// Three short hums and three long ones.
std::vector<Tone> shortAndLong(double level) {
    return {{1.0, 0.4, level}, {2.5, 0.4, level}, {4.0, 0.4, level},
            {6.0, 2.0, level}, {9.0, 2.0, level}, {12.0, 2.0, level}};
}

} // namespace

TEST_P(LearnTable, ProposesALevelBetweenQuietAndHumsOrSaysWhatIsWrong) {
    const LearnCase& c = GetParam();
    const HumLearning::Findings f = learn(c.pattern, c.twoSwitches);
    EXPECT_EQ(f.outcome, c.outcome) << "quiet " << f.quiet << " peak " << f.medianPeak << " hums " << f.hums;
    if (c.outcome == HumLearning::Outcome::found || c.outcome == HumLearning::Outcome::lengthsNotApart) {
        ASSERT_TRUE(f.level.has_value());
        EXPECT_EQ(f.hums, c.hums);
        EXPECT_EQ(f.lengths.size(), c.hums);
        // The quiet level is near the quiet's top, the peaks near the hums, the level halfway.
        double highestTone = 0.0;
        for (const Tone& t : c.pattern.tones)
            highestTone = std::max(highestTone, t.level);
        EXPECT_NEAR(f.quiet, c.pattern.quiet + 0.8 * c.pattern.noise, 0.5 * c.pattern.noise + 0.1);
        EXPECT_NEAR(f.medianPeak, std::min(10.0, highestTone), c.pattern.noise + 0.1);
        EXPECT_GT(*f.level, f.quiet + 1.0);
        EXPECT_LT(*f.level, f.medianPeak - 1.0);
        EXPECT_NEAR(*f.level, (f.quiet + f.medianPeak) / 2.0, 0.051);
    } else {
        EXPECT_FALSE(f.level.has_value());
    }
    if (c.outcome == HumLearning::Outcome::found && c.twoSwitches) {
        ASSERT_TRUE(f.cutoff.has_value());
        EXPECT_GT(*f.cutoff, 0.4 + 0.1);
        EXPECT_LT(*f.cutoff, 2.0 - 0.1);
    } else {
        EXPECT_FALSE(f.cutoff.has_value());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Learning, LearnTable,
    ::testing::Values(
        LearnCase{"three hums", {7, 2.4, 0.3, evenTones(3, 2.0, 0.8, 7.9)}, false, HumLearning::Outcome::found, 3},
        LearnCase{"three hums at 500 a second",
                  {7, 2.4, 0.3, evenTones(3, 2.0, 0.8, 7.9), 500.0, 0.3},
                  false,
                  HumLearning::Outcome::found,
                  3},
        LearnCase{"three saturated hums", {7, 3.0, 0.3, evenTones(3, 2.0, 0.8, 12.0)}, false,
                  HumLearning::Outcome::found, 3},
        LearnCase{"two hums", {7, 2.4, 0.3, evenTones(2, 2.0, 0.8, 7.9)}, false, HumLearning::Outcome::needMoreHums},
        // The third hum's readings have not fallen for the dip window yet: not heard yet.
        LearnCase{"the third hum still going on", {5.75, 2.4, 0.3, evenTones(3, 2.0, 0.8, 7.9)}, false,
                  HumLearning::Outcome::needMoreHums},
        LearnCase{"quiet only", {10, 2.4, 0.3, {}}, false, HumLearning::Outcome::needMoreHums},
        // Hums 1 above a quiet noise: they stand out of it, but not by the margin.
        LearnCase{"hums barely above the quiet", {8, 2.4, 0.15, evenTones(3, 2.0, 0.8, 3.4)}, false,
                  HumLearning::Outcome::tooLittleDifference},
        // Hums 1.5 above a quiet whose noise spans 3: the quiet reaches nearly as high.
        LearnCase{"hums within a wide noise", {8, 3.0, 1.5, evenTones(3, 2.0, 0.8, 4.5)}, false,
                  HumLearning::Outcome::tooLittleDifference},
        LearnCase{"three short and three long hums", {15, 2.4, 0.3, shortAndLong(7.9)}, true,
                  HumLearning::Outcome::found, 6},
        LearnCase{"three short and three long hums at 500 a second",
                  {15, 2.4, 0.3, shortAndLong(7.9), 500.0, 0.3},
                  true,
                  HumLearning::Outcome::found,
                  6},
        LearnCase{"three short hums of the six", {5.5, 2.4, 0.3, shortAndLong(7.9)}, true,
                  HumLearning::Outcome::needMoreHums},
        LearnCase{"six hums of one length", {14, 2.4, 0.3, evenTones(6, 2.0, 0.8, 7.9)}, true,
                  HumLearning::Outcome::lengthsNotApart, 6}),
    [](const ::testing::TestParamInfo<LearnCase>& info) {
        std::string name = info.param.name;
        std::replace_if(
            name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
        return name;
    });

// The learning keeps only its last stretch of readings: ten minutes of quiet at 500 a second leave
// no more than `keepSeconds` of them, and the hums after it are found as before.
TEST(HumLearning, KeepsOnlyTheLastStretchOfReadings) {
    HumLearning learning;
    for (const ClaritySample& s : Pattern{600, 2.4, 0.3, {}, 500.0}.samples())
        learning.feed(s);
    const double keep = HumLearning::Rules{}.keepSeconds;
    EXPECT_LE(learning.readings().size(), static_cast<size_t>(keep * 500.0) + 1);
    Pattern hums{7, 2.4, 0.3, evenTones(3, 2.0, 0.8, 7.9), 500.0};
    for (ClaritySample s : hums.samples()) {
        s.time += 600.0;
        learning.feed(s);
    }
    const HumLearning::Findings f = learning.findings();
    EXPECT_EQ(f.outcome, HumLearning::Outcome::found);
    EXPECT_EQ(f.hums, 3u);
}
