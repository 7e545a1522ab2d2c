#pragma once

#include <QObject>

#include <chrono>
#include <functional>

class QTimer;

// Calls `reached` once a given time after start(), for any time up to the longest --seconds. A
// QTimer counts milliseconds in an int (about 24 days), so the wait is made of steps of at most
// maxStep towards a deadline on the steady clock; each step is armed for what is left.
class MonitorDeadline : public QObject {
    Q_OBJECT
public:
    using Clock = std::chrono::steady_clock;

    MonitorDeadline(std::chrono::duration<double> after, std::function<void()> reached,
                    QObject* parent = nullptr);

    // Starts the wait; a second call starts it again from now. `reached` is never called from
    // within start(), only from the event loop.
    void start();
    void stop();

    static constexpr std::chrono::milliseconds maxStep{std::chrono::hours(1)};

    // The timer interval for the next step when `remaining` is left: the time left rounded up to
    // whole milliseconds (so a step never ends before the deadline), at most maxStep, 0 when the
    // deadline has passed.
    static std::chrono::milliseconds nextStep(Clock::duration remaining);

private:
    void arm();
    void step();

    Clock::duration _after;
    Clock::time_point _deadline{};
    std::function<void()> _reached;
    QTimer* _timer;
};
