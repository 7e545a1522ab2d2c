#include "MainQueue.h"

#include <QThread>

#include <cassert>
#include <condition_variable>

MainQueue::MainQueue(QObject* parent) : QObject(parent) {}

MainQueue::~MainQueue() {
    // Whatever is still queued belongs to tasks that have been joined by now; run it so that
    // nothing posted is silently dropped.
    drain();
}

bool MainQueue::isGuiThread() const {
    return QThread::currentThread() == thread();
}

size_t MainQueue::room() const {
    std::lock_guard lock(_mutex);
    return _queue.capacity();
}

void MainQueue::scheduleWakeLocked() {
    if (_wakePending)
        return;
    _wakePending = true;
    QMetaObject::invokeMethod(this, "drainPosted", Qt::QueuedConnection);
}

void MainQueue::drainPosted() {
    drain();
}

void MainQueue::post(std::function<void()> fn) {
    std::lock_guard lock(_mutex);
    _queue.push_back(std::move(fn));
    scheduleWakeLocked();
}

void MainQueue::postAndWait(std::function<void()> fn) {
    assert(!isGuiThread() && "postAndWait on the GUI thread would wait for itself");
    std::mutex doneMutex;
    std::condition_variable doneCondition;
    bool done = false;
    post([&] {
        fn();
        std::lock_guard lock(doneMutex);
        done = true;
        // Notifying under the lock keeps the waiter from returning and destroying doneCondition
        // during this call.
        doneCondition.notify_one();
    });
    std::unique_lock lock(doneMutex);
    doneCondition.wait(lock, [&] { return done; });
}

void MainQueue::dropRunLocked() {
    if (_head == _queue.size()) {
        // A burst's room is given back; the usual few posts keep theirs.
        if (_queue.capacity() > keptRoom)
            std::vector<std::function<void()>>().swap(_queue);
        else
            _queue.clear();
        _head = 0;
    } else if (_head >= keptRoom / 16 && 2 * _head >= _queue.size()) {
        // Work keeps coming while the GUI thread runs what came: drop what ran, so that the queue
        // does not grow with it.
        _queue.erase(_queue.begin(), _queue.begin() + static_cast<std::ptrdiff_t>(_head));
        _head = 0;
    }
}

void MainQueue::drain() {
    for (;;) {
        std::function<void()> fn;
        {
            std::lock_guard lock(_mutex);
            if (_head == _queue.size()) {
                _wakePending = false;
                return;
            }
            fn = std::move(_queue[_head++]);
            dropRunLocked();
        }
        fn();
    }
}
