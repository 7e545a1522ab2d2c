#pragma once

#include <QObject>

#include <deque>
#include <functional>
#include <mutex>

// The GUI thread's work queue, reached from background tasks. post() appends to a deque under a
// std::mutex and wakes the GUI thread with one queued call, which then runs everything posted, in
// the order posted. postAndWait() also waits until its work has run.
//
// The hand-off goes through our own mutex rather than through a queued signal carrying the
// values, so every value that crosses threads is ordered by a lock that ThreadSanitizer can see.
class MainQueue : public QObject {
    Q_OBJECT
public:
    // Must be created on the GUI thread: the thread it lives on is the thread that runs the work.
    explicit MainQueue(QObject* parent = nullptr);
    ~MainQueue() override;

    // Queues fn to run on the GUI thread; returns at once. Safe from any thread.
    void post(std::function<void()> fn);

    // Queues fn and blocks until it has run on the GUI thread. Never call it on the GUI thread.
    void postAndWait(std::function<void()> fn);

    // Runs everything posted so far, on the calling (GUI) thread. Used by waits that must keep the
    // queue moving without returning to the event loop.
    void drain();

    bool isGuiThread() const;

private:
    // The queued call that wakes the GUI thread, invoked by name: a functor handed to
    // invokeMethod would be allocated on the posting thread and read on the GUI thread through
    // Qt's event queue, whose locks ThreadSanitizer cannot see.
    Q_INVOKABLE void drainPosted();
    void scheduleWakeLocked();

    std::mutex _mutex;
    std::deque<std::function<void()>> _queue;
    bool _wakePending = false;
};
