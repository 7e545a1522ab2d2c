#pragma once

#include "AccessibleEventBudget.h"

#include <QObject>

#include <functional>
#include <vector>

class QTimer;

// Tells assistive technology of changes of live values no more often than a screen reader can
// follow (AccessibleEventBudget: 2 a second per control, 6 a second in all, which leaves room
// within 8 a second for the window's other events: a suggestion that appears, a focus move). Each control
// adds itself with the function that sends its event (e.g. sets its accessible name, or sends a value
// change); a change is then reported with `changed`, and the event goes out at once or later,
// once, with the value of that moment. While not throttled (no readings run), every change goes
// out at once; switching the throttle off sends what waits.
class LiveAccessibility : public QObject {
    Q_OBJECT
public:
    explicit LiveAccessibility(QObject* parent = nullptr);

    int add(std::function<void()> send);
    void changed(int source);
    void setThrottled(bool throttled);
    bool throttled() const { return _throttled; }
    // Events sent through this object since it was made, in all and of one source.
    int sentCount() const { return _sent; }
    int sentCount(int source) const;
    int sourceCount() const { return static_cast<int>(_senders.size()); }
    // Where the budget's time comes from (the steady clock unless a test gives another).
    void setClock(AccessibleEventBudget::Clock clock);

signals:
    // An event went out (for measuring).
    void eventSent();

private:
    void send(size_t source);
    double now() const;
    void sendDue();

    AccessibleEventBudget _budget{0.5, 6};
    std::vector<std::function<void()>> _senders;
    std::vector<int> _sentBySource;
    AccessibleEventBudget::Clock _clock = &AccessibleEventBudget::steadySeconds;
    QTimer* _timer;
    bool _throttled = false;
    int _sent = 0;
};
