#pragma once

#include "ClarityHistory.h"
#include "Suggestions.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

// Hums told apart from quiet in the live clarity readings, by the wizard itself and independently
// of the threshold the device holds, so that a person can drive the wizard by humming. Without Qt.
//
// Readings come one at a time, in time order, at whatever rate the device sends them (50 or 500 a
// second, with jitter and gaps), on the pages' 0-10 scale (`ClaritySample`). The detector is
// causal: it smooths with a trailing window and makes every decision from the readings that have
// come, at the moment of the reading that makes it; each event carries that reading's time as `at`.
//
// A hum starts at the first reading whose smoothed value is above `humLevel`. While it lasts, a
// reading counts as part of it while its smoothed value is at or above `humLevel - hysteresis`.
// The hum goes on through dips shorter than `dipSeconds`: it ends only once `dipSeconds` have
// passed since its last reading above (the readings' clock says so, by the next reading or by
// `flush`), at that last reading above. Its length is from its start to that last reading above.
// A hum is accepted at the first reading above at which it has lasted `acceptanceSeconds` (one
// that lasts exactly that long counts) in one stretch of readings that are above by their own value
// as well as by the smoothed one (so that spikes of noise, and the smoothing's tail after each,
// are no hum, however close together the dip window lets them come); a rise that ends before is no hum: it ends as `humRejected`,
// never as `humEnded`. An accepted hum ends as `humEnded`, long when its length exceeds
// `cutoffSeconds`. Readings that stay at the top of the scale (a saturated microphone) are a hum
// like any other, as long as they last.
//
// For scanning: with one switch, `humAccepted` is a press that counts (the switch's acceptance
// time has been the hum's); with two, `humEnded` is a press of the first switch (short: move on)
// or of the second (long: select), decided once the dip window has closed.
//
// Readings are outside input: a value that is not a number is dropped, one outside 0-10 is taken
// at the nearest end, and one older than the newest is taken at the newest's time.
struct HumDetectorRules {
    double smoothingSeconds = 0.06; // trailing mean over this window (the reading and those before)
    double humLevel = 5.0;          // the wizard's own hum level on the 0-10 scale
    double hysteresis = 0.0;        // a hum under way lasts while the smoothed value is this far below
    double dipSeconds = 0.15;       // dips shorter than this inside a hum do not split it
    double acceptanceSeconds = 0.1; // a hum counts once it has lasted this long (the scanning's own)
    double cutoffSeconds = 1.5;     // the wizard's own cutoff: a hum longer than this is long

    bool operator==(const HumDetectorRules&) const = default;
};

struct HumEvent {
    enum class Kind {
        humStarted,  // the smoothed reading rose above the hum level at `start`
        humAccepted, // the hum has lasted the acceptance time: a press with one switch
        humEnded,    // an accepted hum is over: `start`, `length`, `isLong`
        humRejected, // a rise shorter than the acceptance time is over: no hum
    };
    Kind kind = Kind::humStarted;
    double at = 0.0;     // the time of the reading (or of `flush`) that decided it
    double start = 0.0;  // the hum's first reading above the level
    double length = 0.0; // from its start to its last reading above (so far, for humAccepted)
    bool isLong = false; // for humEnded: length > cutoff

    bool operator==(const HumEvent&) const = default;
};

class HumDetector {
public:
    using Events = std::vector<HumEvent>;

    explicit HumDetector(const HumDetectorRules& rules = {});

    // One reading; what it decides, in order (a gap can end one hum and start the next).
    Events feed(const ClaritySample& sample);
    // No reading has come until `now` (on the readings' clock): ends a hum whose dip window has
    // closed by then. Earlier than the newest reading counts as the newest.
    Events flush(double now);
    // Forgets everything, as if no reading had come; the rules stay.
    void reset();

    // Changes the rules; a hum under way is dropped without an event, the smoothing is kept.
    void setRules(const HumDetectorRules& rules);
    const HumDetectorRules& rules() const { return _rules; }

    // A hum has started and is not over yet (it may be in a dip).
    bool stillHumming() const { return _inHum; }
    // The hum under way has been accepted.
    bool accepted() const { return _inHum && _accepted; }
    // The smoothed value of the newest reading, none before the first.
    std::optional<double> smoothed() const;

private:
    double smoothedAdd(const ClaritySample& sample);
    void endHum(double at, Events& out);

    HumDetectorRules _rules;
    std::deque<ClaritySample> _window; // the readings of the trailing window
    double _sum = 0.0;
    std::size_t _sinceResum = 0;
    std::optional<double> _newest; // the newest reading's time
    bool _inHum = false;
    bool _accepted = false;
    double _start = 0.0;
    double _lastAbove = 0.0;
    double _aboveSeconds = 0.0;  // of the hum under way: its stretch of readings above themselves
    double _previousTime = 0.0;  // the reading before the newest
    bool _previousAbove = false; // whether it was part of the hum under way and above by itself
};

// The learning step of hum access: the readings while the person hums three times with a pause
// after each (for two switches, then three long hums). It finds the quiet level, the hums and
// their peaks by the threshold suggestion's rules (`Suggestions::suggestThreshold`, with the
// learning's own count of hums and no minimum of seconds) and proposes the hum level where that
// suggestion puts the threshold: halfway between the quiet level and the hums' median peak. The
// hums it counts are those a `HumDetector` at that level has seen end (so a hum counts once its
// dip window has closed), and for two switches their lengths give the cutoff by
// `Suggestions::suggestCutoff`, with the short and the long hums at least `perKind` on each side.
//
// Too little difference: the hums' median peak is less than `rules.threshold.rise` above the
// quiet level, or fewer than the hums wanted rise that far but they do rise a third of it (faint
// hums, not a pause). The readings kept are those of the last `keepSeconds`.
class HumLearning {
public:
    enum class Outcome {
        found,               // level (and for two switches the cutoff) proposed
        needMoreHums,        // fewer hums heard than wanted so far
        tooLittleDifference, // quiet and hums too close to tell apart: ask again
        lengthsNotApart,     // two switches: short and long hums are not told apart by a clear gap
    };
    struct Rules {
        Suggestions::ThresholdRules threshold = learningThreshold();
        std::size_t perKind = 3;   // hums of each kind asked for
        bool twoSwitches = false;  // then `perKind` short and `perKind` long hums
        double keepSeconds = 90.0; // the readings analysed are those of this last stretch
        HumDetectorRules detector; // its level is replaced by the proposed one
        Suggestions::CutoffRules cutoff = learningCutoff();

        static Suggestions::ThresholdRules learningThreshold();
        static Suggestions::CutoffRules learningCutoff();
    };
    struct Findings {
        Outcome outcome = Outcome::needMoreHums;
        double quiet = 0.0;                 // the quiet level found (0-10)
        double medianPeak = 0.0;            // the hums' median peak (0-10)
        std::optional<double> level;        // the proposed hum level, when found
        std::optional<double> cutoff;       // two switches: the proposed cutoff in seconds
        std::size_t hums = 0;               // hums heard (ended) at the proposed level
        std::vector<double> lengths;        // their lengths in seconds, oldest first
    };

    HumLearning();
    explicit HumLearning(const Rules& rules);

    // Readings are taken as `HumDetector::feed` takes them.
    void feed(const ClaritySample& sample);
    void reset();
    // What the readings so far give (worked out when asked, not on every reading).
    Findings findings() const;
    std::size_t wanted() const { return _rules.twoSwitches ? 2 * _rules.perKind : _rules.perKind; }
    const std::deque<ClaritySample>& readings() const { return _readings; }

private:
    Rules _rules;
    std::deque<ClaritySample> _readings;
};
