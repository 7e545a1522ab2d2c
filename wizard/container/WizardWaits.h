#pragma once

#include <functional>

class QObject;
class QuorvellaneSwitch;

// Waits of the GUI thread that never block it: a timer tests a condition and the event loop
// (with the work that background tasks post to it) keeps running between the tests.
class WizardWaits {
public:
    // Tests `ready` at once and then every `intervalMs`; calls `waiting` before each wait and
    // `done` once `ready` holds. Stops silently when `context` goes away.
    static void waitUntil(QObject* context, int intervalMs, std::function<bool()> ready,
                          std::function<void()> waiting, std::function<void()> done);

    // Ends calibration polling: pollingState becomes none, and `done` runs once no polling worker
    // runs any more, testing every 20 ms (a worker still starting does not start polling). `done`
    // is dropped when `context` has gone away by then.
    static void stopPolling(QuorvellaneSwitch& quorvellane, QObject* context, std::function<void()> done);
};
