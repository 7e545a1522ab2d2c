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
        doneCondition.notify_one();
    });
    std::unique_lock lock(doneMutex);
    doneCondition.wait(lock, [&] { return done; });
}

void MainQueue::drain() {
    for (;;) {
        std::function<void()> fn;
        {
            std::lock_guard lock(_mutex);
            if (_queue.empty()) {
                _wakePending = false;
                return;
            }
            fn = std::move(_queue.front());
            _queue.pop_front();
        }
        fn();
    }
}
