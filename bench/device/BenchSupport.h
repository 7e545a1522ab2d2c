#pragma once

// Helpers of the device benchmarks: running the GUI thread's event loop while device work runs on
// a background task, and the processor time of single threads.

#include "FakeQuorvellane.h"
#include "QuorvellaneSwitch.h"

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include <sys/types.h>

using namespace std::chrono_literals;

// Runs the GUI thread's events until pred holds (or the time is up); returns whether it held.
bool spinUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout = 30s);

// Runs the GUI thread's event loop for a fixed wall time. The loop sleeps while nothing is posted,
// so it costs no processor time of its own.
void runEventLoopFor(std::chrono::milliseconds duration);

// Runs fn as a background task of sw, running the GUI thread until it has returned.
bool runTask(QuorvellaneSwitch& sw, const std::function<bool()>& fn);

// Stops a polling worker the way the pages do and waits until it has ended.
void stopPolling(QuorvellaneSwitch& sw);

// The thread ids of this process, and the processor time (user and system, seconds) of one of them
// or of the whole process.
std::set<pid_t> threadIds();
double threadCpuSeconds(pid_t tid);
double processCpuSeconds();

// A fake device and a switch connected to it; the threads the fake serves on are remembered so
// that their processor time can be told apart from ours.
struct ConnectedDevice {
    ConnectedDevice();
    std::unique_ptr<FakeQuorvellane> fake;
    std::unique_ptr<QuorvellaneSwitch> sw;
    std::set<pid_t> fakeThreads;
    bool connected = false;
};
