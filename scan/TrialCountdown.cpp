/*
 * Compares the moments callers pass in with marks counted back from one deadline. tick(),
 * humDetected(), helperPresent() and finish() go through seen(), so time never runs backwards
 * between them. _nextMark only moves forward, which keeps a mark from being said twice.
 */
#include "TrialCountdown.h"

#include <algorithm>

TrialCountdown::TrialCountdown(bool protecting, ScanTime start)
    : _protecting(protecting), _start(start), _latest(start) {}

ScanTime TrialCountdown::seen(ScanTime now) {
    _latest = std::max(_latest, now);
    return _latest;
}

std::optional<ScanTime> TrialCountdown::markAt(size_t index) const {
    if (index >= spokenAt.size())
        return std::nullopt;
    return deadline() - std::chrono::seconds(spokenAt[index]);
}

std::optional<ScanTime> TrialCountdown::nextDeadline() const {
    if (!counting())
        return std::nullopt;
    // After the last mark markAt() gives none, leaving the end itself as the next moment due.
    if (const std::optional<ScanTime> mark = markAt(_nextMark))
        return mark;
    return deadline();
}

TrialCountdown::Decisions TrialCountdown::tick(ScanTime now) {
    Decisions out;
    const ScanTime at = seen(now);
    if (!counting())
        return out;
    if (at >= deadline()) {
        // Marks passed unsaid on the way are not said any more: the return is what is said.
        _nextMark = spokenAt.size();
        _end = End::ranOut;
        out.returnNow = true;
        return out;
    }
    // With a start at 0 the marks fall at 30, 60 and 80 s; a first tick at 65 s passes two and
    // says only 30.
    while (const std::optional<ScanTime> mark = markAt(_nextMark)) {
        if (at < *mark)
            break;
        out.speakSecondsLeft = spokenAt[_nextMark];
        ++_nextMark;
    }
    return out;
}

int TrialCountdown::secondsLeft(ScanTime now) const {
    if (!counting())
        return 0;
    const ScanTime left = deadline() - std::max(_latest, now);
    if (left <= ScanTime::zero())
        return 0;
    // 9001 ms left gives 10, 9000 ms gives 9.
    return static_cast<int>((left.count() + 999) / 1000);
}

TrialCountdown::Decisions TrialCountdown::humDetected(ScanTime now) {
    // What was due before the hum came first: a hum after the end does not save the trial.
    const Decisions due = tick(now);
    // Tests _end, not counting(), so hums still count without protection or after a helper stopped
    // the countdown.
    if (_end == End::none)
        ++_hums;
    return due;
}

bool TrialCountdown::helperPresent(ScanTime now) {
    seen(now);
    if (!counting())
        return false;
    _stoppedByHelper = true;
    return true;
}

bool TrialCountdown::finish(End why, ScanTime now) {
    seen(now);
    // The first end stands: a trial that ran out cannot become kept.
    if (_end != End::none || why == End::none)
        return false;
    _end = why;
    return true;
}
