#pragma once

#include <chrono>

// How the wizard is scanned for a person who drives it with one or two switches: the method and
// its times. The ranges are those of established scanning systems; the defaults are ones a
// first-time user can live with. Every value is brought into its range by `bounded()`: clamped to
// the range's ends, then rounded to the nearest step counted from the lower end (a value halfway
// between two steps goes to the upper one); a time given in seconds that is not a number (NaN,
// infinite) becomes the range's default.
//
// Which key is which switch is not here: keys are the wizard's (the engine only hears "switch 1"
// and "switch 2").

// Off: nothing is highlighted and no press selects (presses still confirm a settings change on
// trial, see ScanEngine). One switch: the highlight moves on by itself every interval and a
// press selects. Two switches: switch 1 moves the highlight on, switch 2 selects.
enum class ScanMethod { off, oneSwitch, twoSwitches };

// A time in seconds, as the command line, the panel and the user's settings write it.
inline double inSeconds(std::chrono::milliseconds time) {
    return static_cast<double>(time.count()) / 1000.0;
}

struct ScanDurationRange {
    std::chrono::milliseconds minimum;
    std::chrono::milliseconds maximum;
    std::chrono::milliseconds step;
    std::chrono::milliseconds standard;

    std::chrono::milliseconds bounded(std::chrono::milliseconds value) const;
    // Seconds (as typed on the command line or kept in the user's settings) to a bounded time.
    std::chrono::milliseconds fromSeconds(double seconds) const;
};

struct ScanCountRange {
    int minimum;
    int maximum;
    int step;
    int standard;

    int bounded(int value) const;
};

namespace ScanRanges {
using namespace std::chrono_literals;
// How long the highlight stays on an item: 0.5–5.0 s in steps of 0.1 s.
inline constexpr ScanDurationRange interval{500ms, 5000ms, 100ms, 1500ms};
// The extra time the first item of a page is highlighted, in percent of the interval.
inline constexpr ScanCountRange firstItemExtraPercent{0, 200, 10, 50};
// Rounds over all items without a press before one-switch scanning pauses.
inline constexpr ScanCountRange loops{1, 5, 1, 3};
// How long a switch has to be held down for the press to count.
inline constexpr ScanDurationRange acceptance{0ms, 1000ms, 50ms, 100ms};
// Presses that begin within this time after a selection are ignored.
inline constexpr ScanDurationRange ignoreRepeats{0ms, 2000ms, 100ms, 500ms};
} // namespace ScanRanges

struct ScanSettings {
    ScanMethod method = ScanMethod::off;
    std::chrono::milliseconds interval = ScanRanges::interval.standard;
    int firstItemExtraPercent = ScanRanges::firstItemExtraPercent.standard;
    int loops = ScanRanges::loops.standard;
    std::chrono::milliseconds acceptance = ScanRanges::acceptance.standard;
    std::chrono::milliseconds ignoreRepeats = ScanRanges::ignoreRepeats.standard;

    // The same settings with every value in its range (see the top of this file); a method
    // outside the enum becomes off.
    ScanSettings bounded() const;
    // How long the first item of a page is highlighted: the interval and its extra time.
    std::chrono::milliseconds firstItemTime() const;

    bool operator==(const ScanSettings&) const = default;
};
