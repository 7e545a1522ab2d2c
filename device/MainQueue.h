#pragma once

#include <QObject>

#include <functional>
#include <mutex>
#include <vector>

// The GUI thread's work queue, reached from background tasks. post() appends to a queue under a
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

    // How many posts the queue holds without allocating (for tests and measurements).
    size_t room() const;

private:
    // The queued call that wakes the GUI thread, invoked by name: a functor handed to
    // invokeMethod would be allocated on the posting thread and read on the GUI thread through
    // Qt's event queue, whose locks ThreadSanitizer cannot see.
    Q_INVOKABLE void drainPosted();
    void scheduleWakeLocked();
    void dropRunLocked();

    // The room the queue keeps once it has run everything (posts that wait at once).
    static constexpr size_t keptRoom = 1024;

    mutable std::mutex _mutex;
    // The work not yet run is [_head, end). Run work is dropped from the front once that is no
    // less than what waits, and the room stays: a post allocates nothing in the steady state. (A
    // deque would allocate its blocks on the posting thread and free them on the GUI thread,
    // hundreds of times a second while readings run, and memory freed on another thread than the
    // one that allocated it drifts between the allocator's per-thread arenas: the process grows
    // although its heap does not.)
    std::vector<std::function<void()>> _queue;
    size_t _head = 0;
    bool _wakePending = false;
};
