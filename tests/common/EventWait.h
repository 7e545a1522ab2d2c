#pragma once

#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>
#include <functional>
#include <thread>

// Waiting on the GUI thread: both run its events (queued posts, timers, socket notifiers) between
// looks, so that what other threads posted to it is applied while the test waits.
//
// QTest::qWaitFor is not used here: it also deletes the objects whose deleteLater is pending and
// sleeps 10 ms between passes, and several tests look at objects a page has just let go.

// Runs the GUI thread's events until pred holds or the time is up; false when it never held.
inline bool waitUntil(const std::function<bool()>& pred,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Runs the GUI thread's events for a while (lets timers and animations move).
inline void spinFor(std::chrono::milliseconds duration) {
    const auto deadline = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Waits without running any events until pred holds or the time is up, for a test that must keep
// the GUI thread from applying posts while it waits; true when pred holds at the end.
inline bool waitUntilWithoutEvents(const std::function<bool()>& pred,
                                   std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!pred() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return pred();
}
