// The suggested threshold and cutoff on synthetic recordings.
#include "Suggestions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

using Suggestions::Missing;

namespace {

struct HumShape {
    double start;   // s
    double seconds; // length
    double level;   // the reading while humming, before noise
};

// A recording at `rate` readings a second: `quiet` plus uniform noise of ±`noise`, with hums that
// ramp up and down over 0.1 s; every reading clipped into 0-10 as the device's are.
std::deque<ClaritySample> recording(double seconds, double quiet, double noise, std::vector<HumShape> hums,
                                    double rate = 50.0, unsigned seed = 7) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> jitter(-noise, noise);
    std::deque<ClaritySample> out;
    const int count = static_cast<int>(seconds * rate);
    for (int i = 0; i < count; ++i) {
        const double t = i / rate;
        double value = quiet;
        for (const HumShape& h : hums) {
            const double into = t - h.start, left = h.start + h.seconds - t;
            if (into >= 0 && left >= 0)
                value = quiet + (h.level - quiet) * std::min({1.0, into / 0.1, left / 0.1});
        }
        out.push_back({t, std::clamp(value + jitter(random), 0.0, 10.0)});
    }
    return out;
}

std::vector<HumShape> evenHums(int count, double every, double seconds, double level, double first = 1.0) {
    std::vector<HumShape> hums;
    for (int i = 0; i < count; ++i)
        hums.push_back({first + i * every, seconds, level});
    return hums;
}

struct ThresholdCase {
    std::string name;
    std::deque<ClaritySample> readings;
    Missing missing;
    double low = 0, high = 0; // where the suggestion must lie
    size_t peaks = 0;
};

void PrintTo(const ThresholdCase& c, std::ostream* os) {
    *os << c.name;
}

class ThresholdTable : public ::testing::TestWithParam<ThresholdCase> {};

} // namespace

TEST_P(ThresholdTable, SuggestsHalfwayBetweenQuietAndHumsOrSaysWhatIsMissing) {
    const ThresholdCase& c = GetParam();
    const Suggestions::Threshold t = Suggestions::suggestThreshold(c.readings);
    EXPECT_EQ(t.missing, c.missing) << "peaks " << t.peaks << " quiet " << t.quiet;
    if (c.missing == Missing::none) {
        ASSERT_TRUE(t.value.has_value());
        EXPECT_GE(*t.value, c.low) << "quiet " << t.quiet << " median peak " << t.medianPeak;
        EXPECT_LE(*t.value, c.high) << "quiet " << t.quiet << " median peak " << t.medianPeak;
        // On the slider's step of 0.1.
        EXPECT_NEAR(*t.value * 10.0, std::round(*t.value * 10.0), 1e-9);
        EXPECT_EQ(t.peaks, c.peaks);
    } else {
        EXPECT_FALSE(t.value.has_value());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Recordings, ThresholdTable,
    ::testing::Values(
        ThresholdCase{"noise only", recording(12, 2.0, 0.4, {}), Missing::hums},
        ThresholdCase{"nothing at all", {}, Missing::hums},
        // Quiet 2 (its 90th percentile about 2.3), hums at 8: about 5.
        ThresholdCase{"clean hums", recording(12, 2.0, 0.4, evenHums(5, 2.0, 0.6, 8.0)), Missing::none, 4.8,
                      5.4, 5},
        // Rising only 1 above the noise: not told apart from it.
        ThresholdCase{"hums near the noise", recording(12, 2.0, 0.4, evenHums(5, 2.0, 0.6, 3.0)), Missing::hums},
        // Hums that clip at 10: the peaks are 10, the threshold halfway to the quiet.
        ThresholdCase{"saturated hums", recording(12, 3.0, 0.3, evenHums(5, 2.0, 0.8, 12.0)), Missing::none, 6.3,
                      6.8, 5},
        // Every reading at the top: nothing rises above the rest.
        ThresholdCase{"saturated readings", recording(12, 10.0, 0.0, {}), Missing::hums},
        ThresholdCase{"too few hums", recording(12, 2.0, 0.4, evenHums(2, 3.0, 0.6, 8.0)), Missing::hums},
        ThresholdCase{"enough hums, too little time", recording(4, 2.0, 0.4, evenHums(3, 1.2, 0.4, 8.0, 0.3)),
                      Missing::time},
        // Long hums (2 s) with short pauses: counting the hum's own readings away from its
        // highest point as quiet would put the quiet level near the hums.
        ThresholdCase{"long hums", recording(14, 2.0, 0.4, evenHums(4, 3.0, 2.0, 8.0)), Missing::none, 4.8, 5.4,
                      4},
        // A single noisy reading is not a hum: the smoothing takes it down.
        ThresholdCase{"spikes of one reading",
                      [] {
                          auto r = recording(12, 2.0, 0.2, evenHums(4, 2.5, 0.6, 7.0));
                          for (size_t i = 30; i < r.size(); i += 97)
                              r[i].value = 9.5;
                          return r;
                      }(),
                      Missing::none, 4.2, 4.8, 4},
        // At 500 readings a second the rule gives the same answer.
        ThresholdCase{"clean hums at 500 Hz", recording(12, 2.0, 0.4, evenHums(5, 2.0, 0.6, 8.0), 500.0),
                      Missing::none, 4.8, 5.4, 5}),
    [](const ::testing::TestParamInfo<ThresholdCase>& info) {
        std::string name = info.param.name;
        std::replace_if(
            name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
        return name;
    });

TEST(ThresholdSuggestion, QuietLevelLeavesOutTheReadingsAroundEachHum) {
    // Quiet at 1 and hums at 9; readings of 2.2 (below a hum's rise) just after each hum are its
    // tail, an eighth of the readings: taken as quiet, they would be its 90th percentile.
    auto r = recording(12, 1.0, 0.0, evenHums(5, 2.0, 0.5, 9.0));
    for (auto& s : r)
        for (double end : {1.5, 3.5, 5.5, 7.5, 9.5})
            if (s.time > end + 0.1 && s.time < end + 0.4)
                s.value = 2.2;
    const auto t = Suggestions::suggestThreshold(r);
    EXPECT_DOUBLE_EQ(t.quiet, 1.0);
    ASSERT_TRUE(t.value.has_value());
    EXPECT_NEAR(*t.value, 5.0, 1e-9);
}

TEST(Percentile, InterpolatesBetweenRanks) {
    EXPECT_DOUBLE_EQ(Suggestions::percentile({}, 50), 0.0);
    EXPECT_DOUBLE_EQ(Suggestions::percentile({4, 1, 3, 2}, 0), 1.0);
    EXPECT_DOUBLE_EQ(Suggestions::percentile({4, 1, 3, 2}, 100), 4.0);
    EXPECT_DOUBLE_EQ(Suggestions::percentile({4, 1, 3, 2}, 50), 2.5);
    EXPECT_DOUBLE_EQ(Suggestions::percentile({0, 10}, 90), 9.0);
}

namespace {

struct CutoffCase {
    std::string name;
    std::vector<double> lengths;
    Missing missing;
    double value = 0;
};

void PrintTo(const CutoffCase& c, std::ostream* os) {
    *os << c.name;
}

class CutoffTable : public ::testing::TestWithParam<CutoffCase> {};

} // namespace

TEST_P(CutoffTable, SuggestsTheMiddleOfTheWidestGapOrSaysWhatIsMissing) {
    const CutoffCase& c = GetParam();
    const Suggestions::Cutoff cut = Suggestions::suggestCutoff(c.lengths);
    EXPECT_EQ(cut.missing, c.missing);
    if (c.missing == Missing::none) {
        ASSERT_TRUE(cut.value.has_value());
        EXPECT_NEAR(*cut.value, c.value, 1e-9);
    } else {
        EXPECT_FALSE(cut.value.has_value());
    }
}

INSTANTIATE_TEST_SUITE_P(
    HumLengths, CutoffTable,
    ::testing::Values(
        CutoffCase{"no hums", {}, Missing::hums}, CutoffCase{"three hums", {0.3, 1.2, 1.3}, Missing::hums},
        CutoffCase{"short and long", {0.32, 0.4, 1.2, 1.28}, Missing::none, 0.8},
        CutoffCase{"order does not matter", {1.28, 0.4, 1.2, 0.32, 0.36}, Missing::none, 0.8},
        // The widest gap (0.4 to 2.8) has one hum above it: not a side of its own.
        CutoffCase{"one outlier", {0.3, 0.36, 0.4, 0.8, 0.88, 2.8}, Missing::none, 0.6},
        CutoffCase{"all alike", {0.4, 0.44, 0.48, 0.52, 0.56}, Missing::spread},
        // A gap of exactly 0.2 s counts.
        CutoffCase{"gap of 0.2 s", {0.2, 0.24, 0.44, 0.48}, Missing::none, 0.35},
        // Just below 0.2 s does not: one step of the device's 40 ms count short of it, and a hair
        // short of it.
        CutoffCase{"gap of 0.16 s", {0.2, 0.24, 0.4, 0.44}, Missing::spread},
        CutoffCase{"gap of 0.199 s", {0.2, 0.24, 0.439, 0.48}, Missing::spread},
        CutoffCase{"gap of 0.12 s", {0.2, 0.24, 0.36, 0.4}, Missing::spread},
        // Rounded to 0.05 s: the middle 0.61 gives 0.6.
        CutoffCase{"rounded", {0.32, 0.36, 0.86, 0.9}, Missing::none, 0.6},
        // Long hums far beyond the slider: the cutoff stays within 0.1-3.0 s.
        CutoffCase{"beyond the slider", {3.2, 3.4, 4.8, 5.0}, Missing::none, 3.0},
        CutoffCase{"two equal gaps: the first", {0.2, 0.24, 0.8, 0.84, 1.4, 1.44}, Missing::none, 0.5}),
    [](const ::testing::TestParamInfo<CutoffCase>& info) {
        std::string name = info.param.name;
        std::replace_if(
            name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); },
            '_');
        return name;
    });
