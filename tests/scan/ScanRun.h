#pragma once

// Drives a ScanEngine the way the wizard does — one timer armed for `nextDeadline()`, the switches'
// downs and ups, the items shown — on a clock of the test's own, and writes down every decision as
// a line: the moment in milliseconds and what was decided, e.g. "2250 highlight 1 (#11)".

#include "ScanEngine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace scantest {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

inline std::string pauseName(ScanPause pause) {
    switch (pause) {
    case ScanPause::none: return "none";
    case ScanPause::afterLoops: return "after loops";
    case ScanPause::fromOutside: return "from outside";
    }
    return "?";
}

inline std::string describe(const ScanDecision& d) {
    std::string text = std::to_string(d.at.count()) + " ";
    const auto item = [&] {
        return d.item ? std::to_string(*d.item) + " (#" + std::to_string(d.id) + ")"
                      : std::string("none");
    };
    switch (d.kind) {
    case ScanDecision::Kind::highlight: return text + "highlight " + item();
    case ScanDecision::Kind::select: return text + "select " + item();
    case ScanDecision::Kind::paused: return text + "paused " + pauseName(d.pause);
    case ScanDecision::Kind::resumed: return text + "resumed";
    case ScanDecision::Kind::settingsKept: return text + "settings kept";
    case ScanDecision::Kind::settingsRestored: return text + "settings restored";
    }
    return text + "?";
}

// Ids 10, 11, … for `count` items (so that a test sees which list an id came from).
inline std::vector<ScanItemId> ids(std::size_t count, ScanItemId first = 10) {
    std::vector<ScanItemId> result;
    for (std::size_t i = 0; i < count; ++i)
        result.push_back(first + i);
    return result;
}

inline ScanSettings oneSwitch() {
    ScanSettings s;
    s.method = ScanMethod::oneSwitch;
    return s;
}

inline ScanSettings twoSwitches() {
    ScanSettings s;
    s.method = ScanMethod::twoSwitches;
    return s;
}

class ScanRun {
public:
    explicit ScanRun(const ScanSettings& settings) : engine(settings) {}

    // The timer: fires at each deadline up to `until`, as the wizard's one timer would.
    void runUntil(ScanTime until) {
        for (int fired = 0;; ++fired) {
            const std::optional<ScanTime> deadline = engine.nextDeadline();
            if (!deadline || *deadline > until)
                return;
            ASSERT_LT(fired, 10000) << "the deadline does not move on";
            record(engine.tick(*deadline));
        }
    }
    void page(std::size_t count, ScanTime at, ScanItemId first = 10) {
        items(ids(count, first), ScanItemsChange::newPage, at);
    }
    void items(std::vector<ScanItemId> list, ScanItemsChange change, ScanTime at) {
        runUntil(at);
        record(engine.setItems(std::move(list), change, at));
    }
    void down(ScanSwitch which, ScanTime at) {
        runUntil(at);
        record(engine.switchDown(which, at));
    }
    void up(ScanSwitch which, ScanTime at) {
        runUntil(at);
        record(engine.switchUp(which, at));
    }
    void press(ScanSwitch which, ScanTime at, ScanTime length) {
        down(which, at);
        up(which, at + length);
    }
    void press(ScanTime at, ScanTime length = 200ms) { press(ScanSwitch::first, at, length); }
    void pauseFromOutside(ScanTime at) {
        runUntil(at);
        record(engine.pauseFromOutside(at));
    }
    void trySettings(const ScanSettings& settings, ScanTime at) {
        runUntil(at);
        record(engine.trySettings(settings, at));
    }
    void applySettings(const ScanSettings& settings, ScanTime at) {
        runUntil(at);
        record(engine.applySettings(settings, at));
    }
    // The lines written since the last call.
    Lines take() { return std::exchange(lines, {}); }

    void record(const ScanEngine::Decisions& decisions) {
        for (const ScanDecision& d : decisions)
            lines.push_back(describe(d));
    }

    ScanEngine engine;
    Lines lines;
};

} // namespace scantest
