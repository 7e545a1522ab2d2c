/*
 * Each task gets its own thread and a record whose flag the thread sets as its last step. That
 * flag drives the counting and the joining of ended tasks, done at every new start and in joinAll.
 */
#include "BackgroundTasks.h"

#include "MainQueue.h"

#include <chrono>
#include <sched.h>

BackgroundTasks::~BackgroundTasks() {
    std::lock_guard lock(_mutex);
    // No posted work runs here, so a task waiting for the main queue must have ended earlier,
    // through joinAll.
    for (auto& task : _tasks)
        if (task->thread.joinable())
            task->thread.join();
}

void BackgroundTasks::run(std::function<void()> fn) {
    reapFinished();
    auto task = std::make_unique<Task>();
    Task* raw = task.get();
    {
        std::lock_guard lock(_mutex);
        _tasks.push_back(std::move(task));
    }
    // The raw pointer stays good because the list holds the record by unique_ptr until its thread
    // is joined.
    raw->thread = std::thread([raw, fn = std::move(fn)] {
#ifdef SCHED_BATCH
        // Background priority: device work waits on the line most of the time and must never
        // compete with the window for the processor.
        sched_param param{};
        (void)sched_setscheduler(0, SCHED_BATCH, &param);
#endif
        fn();
        raw->finished.store(true, std::memory_order_release);
    });
}

int BackgroundTasks::runningCount() const {
    std::lock_guard lock(_mutex);
    int count = 0;
    for (const auto& task : _tasks)
        if (!task->finished.load(std::memory_order_acquire))
            ++count;
    return count;
}

void BackgroundTasks::reapFinished() {
    std::lock_guard lock(_mutex);
    for (auto it = _tasks.begin(); it != _tasks.end();) {
        if ((*it)->finished.load(std::memory_order_acquire) && (*it)->thread.joinable()) {
            (*it)->thread.join();
            it = _tasks.erase(it);
        } else {
            ++it;
        }
    }
}

void BackgroundTasks::joinAll(MainQueue& mainQueue) {
    while (runningCount() > 0) {
        mainQueue.drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A task may post work after the loop's last drain and then finish; this runs it.
    mainQueue.drain();
    reapFinished();
}
