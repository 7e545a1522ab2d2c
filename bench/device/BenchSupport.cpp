/*
 * Lets a benchmark act as the GUI thread while the switch works elsewhere: a job is started in the
 * background, Qt events are delivered until it reports back, and the switch's main queue is
 * drained before the caller goes on. Processor time comes from the kernel's running totals, so
 * callers subtract two readings.
 */
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <filesystem>
#include <thread>

#include <sys/resource.h>
#include <time.h>

// The condition is tested before the clock, so one that already holds succeeds even with a zero
// timeout.
bool spinUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        std::this_thread::sleep_for(20us);
    }
    return true;
}

void runEventLoopFor(std::chrono::milliseconds duration) {
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

bool runTask(QuorvellaneSwitch& sw, const std::function<bool()>& fn) {
    // -1 means still running, so running out of time returns false just as a failed fn does.
    std::atomic<int> result{-1};
    sw.runInBackground([&result, fn] { result.store(fn() ? 1 : 0); });
    spinUntil([&] { return result.load() != -1; }, 60s);
    sw.mainQueue().drain();
    return result.load() == 1;
}

void stopPolling(QuorvellaneSwitch& sw) {
    bool done = false;
    sw.stopPolling([&done] { done = true; });
    // The callback alone is not enough: the background task count must also reach zero.
    spinUntil([&] { return done && sw.runningBackgroundTasks() == 0; }, 10s);
    sw.mainQueue().drain();
}

std::set<pid_t> threadIds() {
    std::set<pid_t> ids;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error))
        ids.insert(static_cast<pid_t>(std::stol(entry.path().filename().string())));
    return ids;
}

// For thread 1000 the clock id is -8002: ~1000 is -1001, shifted gives -8008, and the low bits add
// 6.
double threadCpuSeconds(pid_t tid) {
    // The kernel's clock id of another thread's processor time (what pthread_getcpuclockid builds
    // from a thread id): the inverted id shifted by three, the per-thread bit and the scheduler clock.
    const clockid_t clock = static_cast<clockid_t>((~static_cast<unsigned>(tid) << 3) | 4u | 2u);
    timespec ts{};
    if (::clock_gettime(clock, &ts) != 0)
        return 0.0;
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double processCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

ConnectedDevice::ConnectedDevice() {
    // Both snapshots are taken before the switch exists; otherwise its threads could be counted as
    // the fake's.
    const std::set<pid_t> before = threadIds();
    fake = std::make_unique<FakeQuorvellane>();
    fake->start();
    for (pid_t tid : threadIds())
        if (!before.count(tid))
            fakeThreads.insert(tid);
    sw = std::make_unique<QuorvellaneSwitch>();
    sw->setDiscoveryDirectory(fake->directory(), FakeQuorvellane::defaultPrefix());
    connected = runTask(*sw, [this] { return sw->connect(); });
}
