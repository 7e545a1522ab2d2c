/*
 * Sends the events of live values, either at once or paced by a budget. When throttled, changed()
 * notes the source in the budget and calls sendDue(), which sends what is due and sets the timer
 * for the next; the timeout leads back to sendDue() until nothing waits.
 */
#include "LiveAccessibility.h"

#include <QTimer>

#include <cmath>

LiveAccessibility::LiveAccessibility(QObject* parent) : QObject(parent), _timer(new QTimer(this)) {
    _timer->setSingleShot(true);
    connect(_timer, &QTimer::timeout, this, &LiveAccessibility::sendDue);
}

double LiveAccessibility::now() const {
    return _clock();
}

void LiveAccessibility::setClock(AccessibleEventBudget::Clock clock) {
    _clock = clock ? std::move(clock) : AccessibleEventBudget::Clock(&AccessibleEventBudget::steadySeconds);
}

int LiveAccessibility::sentCount(int source) const {
    if (source < 0 || source >= static_cast<int>(_sentBySource.size()))
        return 0;
    return _sentBySource[static_cast<size_t>(source)];
}

// The index returned is the handle for changed() and sentCount(). Both vectors grow together and
// nothing is removed, so it stays valid.
int LiveAccessibility::add(std::function<void()> send) {
    _senders.push_back(std::move(send));
    _sentBySource.push_back(0);
    return static_cast<int>(_senders.size()) - 1;
}

void LiveAccessibility::changed(int source) {
    if (source < 0 || source >= static_cast<int>(_senders.size()))
        return;
    if (!_throttled) {
        send(static_cast<size_t>(source));
        return;
    }
    _budget.changed(static_cast<size_t>(source), now());
    sendDue();
}

void LiveAccessibility::setThrottled(bool throttled) {
    if (_throttled == throttled)
        return;
    _throttled = throttled;
    if (!throttled) {
        // What waited goes out now, each once.
        _timer->stop();
        for (size_t source : _budget.takePending())
            send(source);
    }
}

void LiveAccessibility::sendDue() {
    const double t = now();
    for (size_t source : _budget.due(t))
        send(source);
    if (const auto next = _budget.nextDue()) {
        // Rounded up, so 0.1234 s left becomes 124 ms. A timer that will fire sooner is kept, as
        // sendDue() then sets the next wait itself.
        const int ms = static_cast<int>(std::ceil(std::max(0.0, *next - now()) * 1000.0));
        if (!_timer->isActive() || _timer->remainingTime() > ms)
            _timer->start(ms);
    }
}

void LiveAccessibility::send(size_t source) {
    ++_sent;
    ++_sentBySource[source];
    _senders[source]();
    emit eventSent();
}
