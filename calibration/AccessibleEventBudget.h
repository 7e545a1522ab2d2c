#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

// How often live values may tell assistive technology that they changed. A screen reader queues
// every event it is sent and handles them one by one; a page that sends dozens a second fills its
// queue and it stops speaking. Each source (a control) sends at most one event per
// `perSourceInterval` seconds and all of them together at most `totalPerSecond` in any second
// (spread out: one per 1/totalPerSecond of a second); a
// change that has to wait is sent later, once, with whatever the value is by then.
class AccessibleEventBudget {
public:
    // What the budget's times are read from: seconds on a steady clock. Whoever holds a budget
    // reads the time through one of these, so that a test can give it a clock of its own.
    using Clock = std::function<double()>;
    static double steadySeconds();

    explicit AccessibleEventBudget(double perSourceInterval = 0.5, size_t totalPerSecond = 8);

    // A source's value changed at `now` (seconds on a steady clock).
    void changed(size_t source, double now);
    // The sources whose event goes out now, oldest change first; each is then no longer pending.
    std::vector<size_t> due(double now);
    // When the next pending change may go out (none when nothing waits).
    std::optional<double> nextDue() const;
    bool pending() const;
    // The sources with a pending change, oldest change first, without sending: they are no longer
    // pending (for sending them all outside the budget).
    std::vector<size_t> takePending();
    // Forgets pending changes (the page went away).
    void clear();

private:
    struct Source {
        bool pending = false;
        double since = 0.0;
        std::optional<double> lastSent;
    };
    double earliestFor(const Source& s) const;

    double _interval;
    size_t _total;
    std::vector<Source> _sources;
    std::deque<double> _sent; // times of the events of the last second
};
