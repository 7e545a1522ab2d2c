#include "ScanEngine.h"

#include <algorithm>
#include <utility>

ScanEngine::ScanEngine(const ScanSettings& settings)
    : _settings(settings.bounded()), _final(_settings) {}

ScanTime ScanEngine::steadyNow() {
    return std::chrono::duration_cast<ScanTime>(
        std::chrono::steady_clock::now().time_since_epoch());
}

ScanEngine::Decisions ScanEngine::switchDown(ScanSwitch which, ScanTime now) {
    advance(now);
    const std::size_t index = static_cast<std::size_t>(which);
    if (index >= _held.size())
        return take(); // no switch of ours
    Held& held = _held[index];
    if (held.down)
        return take(); // still held: the same press
    held.down = true;
    held.since = _now;
    held.decided = _lastSelection && _now - *_lastSelection < _settings.ignoreRepeats;
    advance(_now); // with no acceptance time the press counts at once
    return take();
}

ScanEngine::Decisions ScanEngine::switchUp(ScanSwitch which, ScanTime now) {
    advance(now); // a press held for the acceptance time has counted by now
    const std::size_t index = static_cast<std::size_t>(which);
    if (index >= _held.size())
        return take();
    Held& held = _held[index];
    if (!held.down)
        return take();
    const bool waited = highlightWaits();
    held.down = false;
    if (waited && !highlightWaits() && _stepAt && *_stepAt < _now)
        _stepAt = _now; // its time ran out under the switch: it moves on now
    advance(_now);
    return take();
}

ScanEngine::Decisions ScanEngine::setItems(std::vector<ScanItemId> items, ScanItemsChange change,
                                           ScanTime now) {
    advance(now);
    const std::optional<std::size_t> before = _highlight;
    const ScanItemId beforeId = before ? _items[*before] : 0;
    const std::size_t countBefore = _items.size();
    _items = std::move(items);
    if (_pause != ScanPause::none || _settings.method == ScanMethod::off)
        return take();
    if (_items.empty()) {
        _stepAt.reset();
        highlight(std::nullopt, _now, false);
        return take();
    }
    if (change == ScanItemsChange::newPage || !before) {
        startAtFirst(_now);
        return take();
    }
    const auto found = std::find(_items.begin(), _items.end(), beforeId);
    if (found != _items.end()) {
        // The same item, perhaps at another place: its time runs on, and the rounds left before
        // the pause stay rounds of the items there are now.
        highlight(static_cast<std::size_t>(found - _items.begin()), _now, false);
        if (countBefore > 0 && countBefore != _items.size()) {
            const int roundsLeft =
                (_periodsLeft + static_cast<int>(countBefore) - 1) / static_cast<int>(countBefore);
            _periodsLeft = roundsLeft * static_cast<int>(_items.size());
        }
        return take();
    }
    highlight(std::min(*before, _items.size() - 1), _now, true);
    restartPeriod(_now);
    return take();
}

ScanEngine::Decisions ScanEngine::tick(ScanTime now) {
    advance(now);
    return take();
}

std::optional<ScanTime> ScanEngine::nextDeadline() const {
    ScanTime at{0};
    std::size_t which = 0;
    if (nextDue(at, which) == Due::none)
        return std::nullopt;
    return at;
}

ScanEngine::Decisions ScanEngine::pauseFromOutside(ScanTime now) {
    advance(now);
    if (_pause == ScanPause::none && _settings.method != ScanMethod::off)
        enterPause(ScanPause::fromOutside, _now);
    return take();
}

ScanEngine::Decisions ScanEngine::applySettings(const ScanSettings& settings, ScanTime now) {
    advance(now);
    const ScanSettings before = _settings;
    _trialEnds.reset();
    _settings = settings.bounded();
    _final = _settings;
    settingsChanged(before, _now);
    return take();
}

ScanEngine::Decisions ScanEngine::trySettings(const ScanSettings& settings, ScanTime now) {
    advance(now);
    const ScanSettings before = _settings;
    if (!_trialEnds)
        _final = _settings;
    _settings = settings.bounded();
    _trialEnds = _now + confirmationTime;
    settingsChanged(before, _now);
    return take();
}

// Everything due by `now`, each at its own moment, earliest first; at the same moment a press
// before the trial's end (a press at the last moment is in time) before the highlight moving.
void ScanEngine::advance(ScanTime now) {
    if (_started)
        now = std::max(now, _now);
    _started = true;
    for (;;) {
        ScanTime at{0};
        std::size_t which = 0;
        const Due due = nextDue(at, which);
        if (due == Due::none || at > now)
            break;
        _now = std::max(_now, at);
        switch (due) {
        case Due::press:
            countPress(which, _now);
            break;
        case Due::trial:
            _trialEnds.reset();
            {
                const ScanSettings before = _settings;
                _settings = _final;
                report(ScanDecision::Kind::settingsRestored, _now);
                settingsChanged(before, _now);
            }
            break;
        case Due::step:
            stepDue(_now);
            break;
        case Due::none:
            break;
        }
    }
    _now = now;
}

ScanEngine::Due ScanEngine::nextDue(ScanTime& at, std::size_t& which) const {
    Due due = Due::none;
    const auto consider = [&](Due candidate, ScanTime when) {
        if (due == Due::none || when < at) {
            due = candidate;
            at = when;
        }
    };
    for (std::size_t i = 0; i < _held.size(); ++i) {
        const Held& held = _held[i];
        if (!held.down || held.decided)
            continue;
        const ScanTime when = held.since + _settings.acceptance;
        if (due == Due::none || when < at) {
            due = Due::press;
            at = when;
            which = i;
        }
    }
    if (_trialEnds)
        consider(Due::trial, *_trialEnds);
    if (_stepAt && !highlightWaits())
        consider(Due::step, *_stepAt);
    return due;
}

bool ScanEngine::highlightWaits() const {
    if (_settings.method != ScanMethod::oneSwitch)
        return false;
    return std::any_of(_held.begin(), _held.end(),
                       [](const Held& held) { return held.down && !held.decided; });
}

void ScanEngine::countPress(std::size_t which, ScanTime at) {
    _held[which].decided = true;
    if (_trialEnds) {
        _trialEnds.reset();
        _final = _settings;
        report(ScanDecision::Kind::settingsKept, at);
        if (_pause != ScanPause::none && _settings.method != ScanMethod::off) {
            // Nothing is selected either way: the same press goes on after a pause.
            _pause = ScanPause::none;
            report(ScanDecision::Kind::resumed, at);
            startAtFirst(at);
        }
        return;
    }
    if (_settings.method == ScanMethod::off)
        return;
    if (_pause != ScanPause::none) {
        _pause = ScanPause::none;
        report(ScanDecision::Kind::resumed, at);
        startAtFirst(at);
        return;
    }
    if (!_highlight)
        return; // nothing to scan
    if (_settings.method == ScanMethod::twoSwitches && which == 0)
        moveOn(at);
    else
        select(at);
}

void ScanEngine::select(ScanTime at) {
    ScanDecision decision;
    decision.kind = ScanDecision::Kind::select;
    decision.at = at;
    decision.item = _highlight;
    decision.id = _items[*_highlight];
    _out.push_back(decision);
    _lastSelection = at;
    dropHeldPresses(); // the other switch, down at the same time, is the same selection
    restartPeriod(at);
}

void ScanEngine::moveOn(ScanTime at) {
    highlight((*_highlight + 1) % _items.size(), at, true);
}

void ScanEngine::stepDue(ScanTime at) {
    if (--_periodsLeft <= 0) {
        enterPause(ScanPause::afterLoops, at);
        return;
    }
    moveOn(at);
    _stepAt = at + _settings.interval;
}

void ScanEngine::startAtFirst(ScanTime at) {
    _stepAt.reset();
    if (_settings.method == ScanMethod::off || _items.empty()) {
        highlight(std::nullopt, at, false);
        return;
    }
    highlight(0, at, true);
    if (_settings.method == ScanMethod::oneSwitch) {
        _stepAt = at + _settings.firstItemTime();
        _periodsLeft = _settings.loops * static_cast<int>(_items.size());
    }
}

// One switch: the highlighted item gets a whole interval from `at`, and the rounds before the
// pause are counted anew.
void ScanEngine::restartPeriod(ScanTime at) {
    if (_settings.method != ScanMethod::oneSwitch || !_highlight)
        return;
    _stepAt = at + _settings.interval;
    _periodsLeft = _settings.loops * static_cast<int>(_items.size());
}

void ScanEngine::highlight(std::optional<std::size_t> item, ScanTime at, bool evenIfSame) {
    if (item == _highlight && !evenIfSame)
        return;
    _highlight = item;
    ScanDecision decision;
    decision.kind = ScanDecision::Kind::highlight;
    decision.at = at;
    decision.item = item;
    if (item)
        decision.id = _items[*item];
    _out.push_back(decision);
}

void ScanEngine::enterPause(ScanPause why, ScanTime at) {
    _stepAt.reset();
    highlight(std::nullopt, at, false);
    _pause = why;
    ScanDecision decision;
    decision.kind = ScanDecision::Kind::paused;
    decision.at = at;
    decision.pause = why;
    _out.push_back(decision);
}

// A change of method starts again at the first item; other changes keep the highlighted item and
// give it a whole interval of the new settings. A pause stays (the helper may still be at work),
// except that off has nothing to go on with.
void ScanEngine::settingsChanged(const ScanSettings& before, ScanTime at) {
    dropHeldPresses(); // a press begun under other settings counts under none
    if (_settings.method == ScanMethod::off) {
        _pause = ScanPause::none;
        startAtFirst(at);
        return;
    }
    if (_pause != ScanPause::none)
        return;
    if (_settings.method != before.method || !_highlight)
        startAtFirst(at);
    else
        restartPeriod(at);
}

void ScanEngine::dropHeldPresses() {
    for (Held& held : _held)
        if (held.down)
            held.decided = true;
}

void ScanEngine::report(ScanDecision::Kind kind, ScanTime at) {
    ScanDecision decision;
    decision.kind = kind;
    decision.at = at;
    _out.push_back(decision);
}

ScanEngine::Decisions ScanEngine::take() {
    return std::exchange(_out, {});
}
