/*
 * Holds back change events and decides which sources may send at a given time. changed() marks a
 * source as waiting, due() releases sources and records when they sent, and nextDue() tells the
 * caller when to ask again. Sources are indexes into one vector, and all times passed in must come
 * from the same clock.
 */
#include "AccessibleEventBudget.h"

#include <algorithm>
#include <chrono>

double AccessibleEventBudget::steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The total is raised to at least 1 because the gap between events divides by it.
AccessibleEventBudget::AccessibleEventBudget(double perSourceInterval, size_t totalPerSecond)
    : _interval(perSourceInterval), _total(std::max<size_t>(totalPerSecond, 1)) {}

void AccessibleEventBudget::changed(size_t source, double now) {
    if (source >= _sources.size())
        _sources.resize(source + 1);
    Source& s = _sources[source];
    // Further changes keep the first time, so a value that changes constantly does not lose its
    // place in the order.
    if (!s.pending) {
        s.pending = true;
        s.since = now;
    }
}

// The latest limit wins. With the defaults, a change at 10.0, this source last sent at 9.8 and the
// last event of all at 10.1 give max(10.0, 10.3, 10.225) = 10.3.
double AccessibleEventBudget::earliestFor(const Source& s) const {
    double at = s.since;
    if (s.lastSent)
        at = std::max(at, *s.lastSent + _interval);
    if (!_sent.empty())
        at = std::max(at, _sent.back() + 1.0 / static_cast<double>(_total));
    return at;
}

std::vector<size_t> AccessibleEventBudget::due(double now) {
    while (!_sent.empty() && _sent.front() <= now - 1.0)
        _sent.pop_front();
    std::vector<size_t> waiting;
    for (size_t i = 0; i < _sources.size(); ++i)
        if (_sources[i].pending)
            waiting.push_back(i);
    // Oldest change first; among changes of the same time, the source that was heard from longest
    // ago (or never).
    std::stable_sort(waiting.begin(), waiting.end(), [&](size_t a, size_t b) {
        const Source &x = _sources[a], &y = _sources[b];
        if (x.since != y.since)
            return x.since < y.since;
        return x.lastSent.value_or(-1e300) < y.lastSent.value_or(-1e300);
    });
    std::vector<size_t> out;
    for (size_t i : waiting) {
        Source& s = _sources[i];
        // Spread out: one event per 1/total of a second, so never more than `total` in a second.
        if (!_sent.empty() && now < _sent.back() + 1.0 / static_cast<double>(_total) - 1e-9)
            break;
        // Passes over this source only, so a later one may go first, whereas the shared gap above
        // ends the loop for all.
        if (s.lastSent && now < *s.lastSent + _interval - 1e-9)
            continue;
        s.pending = false;
        s.lastSent = now;
        _sent.push_back(now);
        out.push_back(i);
    }
    return out;
}

std::optional<double> AccessibleEventBudget::nextDue() const {
    std::optional<double> next;
    for (const Source& s : _sources)
        if (s.pending) {
            const double at = earliestFor(s);
            next = next ? std::min(*next, at) : at;
        }
    return next;
}

bool AccessibleEventBudget::pending() const {
    return std::any_of(_sources.begin(), _sources.end(), [](const Source& s) { return s.pending; });
}

// Leaves the send times alone, so events sent this way do not delay later ones.
std::vector<size_t> AccessibleEventBudget::takePending() {
    std::vector<size_t> out;
    for (size_t i = 0; i < _sources.size(); ++i)
        if (_sources[i].pending)
            out.push_back(i);
    std::stable_sort(out.begin(), out.end(),
                     [&](size_t a, size_t b) { return _sources[a].since < _sources[b].since; });
    for (size_t i : out)
        _sources[i].pending = false;
    return out;
}

// Send times stay, so both limits still hold for the next changes.
void AccessibleEventBudget::clear() {
    for (Source& s : _sources)
        s.pending = false;
}
