#include "MonitorDeadline.h"

#include <QTimer>

#include <algorithm>

MonitorDeadline::MonitorDeadline(std::chrono::duration<double> after, std::function<void()> reached,
                                 QObject* parent)
    : QObject(parent), _after(std::chrono::duration_cast<Clock::duration>(after)),
      _reached(std::move(reached)), _timer(new QTimer(this)) {
    _timer->setSingleShot(true);
    _timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(_timer, &QTimer::timeout, this, &MonitorDeadline::step);
}

void MonitorDeadline::start() {
    _deadline = Clock::now() + _after;
    arm();
}

void MonitorDeadline::stop() {
    _timer->stop();
}

std::chrono::milliseconds MonitorDeadline::nextStep(Clock::duration remaining) {
    if (remaining <= Clock::duration::zero())
        return std::chrono::milliseconds::zero();
    return std::min(std::chrono::ceil<std::chrono::milliseconds>(remaining), maxStep);
}

void MonitorDeadline::arm() {
    _timer->start(static_cast<int>(nextStep(_deadline - Clock::now()).count()));
}

// A step ends at the deadline or before it (a long wait, or a timer that fired a little early):
// only the steady clock says which.
void MonitorDeadline::step() {
    if (Clock::now() < _deadline) {
        arm();
        return;
    }
    if (_reached)
        _reached();
}
