#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

class MainQueue;

// The background tasks of one owner: a std::thread per task (one task per user action), kept
// until it has ended and joined before the owner goes away, so no task outlives what it uses.
class BackgroundTasks {
public:
    BackgroundTasks() = default;
    ~BackgroundTasks();
    BackgroundTasks(const BackgroundTasks&) = delete;
    BackgroundTasks& operator=(const BackgroundTasks&) = delete;

    // Starts fn on a new thread of low priority. Call from the owner's thread.
    void run(std::function<void()> fn);

    // Number of tasks that have not finished yet.
    int runningCount() const;

    // Joins every task, running the main queue's posted work meanwhile: a task may be waiting for
    // the GUI thread to run something before it can end. Call on the GUI thread.
    void joinAll(MainQueue& mainQueue);

private:
    struct Task {
        std::thread thread;
        std::atomic<bool> finished{false};
    };
    void reapFinished();

    mutable std::mutex _mutex;
    std::list<std::unique_ptr<Task>> _tasks;
};
