// The polling workers: how many clarity frames a second the worker turns into published readings
// (and how many reading posts ever wait for the GUI thread at once), and the processor time each
// worker uses over a fixed wall time, with an idle device and after the port is lost.
#include "BenchSupport.h"

#include <QObject>
#include <benchmark/benchmark.h>

#include <algorithm>

static void BM_ClarityThroughput(benchmark::State& state) {
    ConnectedDevice device;
    if (!device.connected) {
        state.SkipWithError("could not connect to the fake device");
        return;
    }
    QuorvellaneSwitch& sw = *device.sw;
    device.fake->setFlood(true);
    int published = 0;
    // Without a context object the lambda runs in the emitting thread; the plain counter relies on
    // the switch emitting on the GUI thread.
    QObject::connect(&sw, &QuorvellaneSwitch::detectedClarityChanged, [&published](double) { ++published; });
    sw.beginClarityPolling();
    // Waiting for the first published reading keeps the worker's start-up out of the measured
    // window.
    spinUntil([&] { return published > 0; }, 5s);

    const auto window = std::chrono::milliseconds(state.range(0));
    for (auto _ : state) {
        const auto before = sw.clarityPostStats();
        const int publishedBefore = published;
        const auto start = std::chrono::steady_clock::now();
        runEventLoopFor(window);
        // Rates use the time that really passed, not the nominal window: 5000 readings in 2.5 s
        // are 2000 per second, even if 2 s were asked for.
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const auto after = sw.clarityPostStats();
        state.counters["frames_per_s"] = static_cast<double>(after.readings - before.readings) / seconds;
        state.counters["published_per_s"] = (published - publishedBefore) / seconds;
        state.counters["posts_per_s"] = static_cast<double>(after.posts - before.posts) / seconds;
        // A peak cannot be subtracted like the running totals above, so this is the value as it
        // stands at the end of the window.
        state.counters["max_pending_posts"] = after.maxPending;
    }
    stopPolling(sw);
}
// The argument is the window in milliseconds; one iteration already spans it whole.
BENCHMARK(BM_ClarityThroughput)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// range(0): 0 clarity, 1 duration; range(1): 1 when the dongle is pulled out before measuring.
static void BM_PollingCpu(benchmark::State& state) {
    const bool clarity = state.range(0) == 0;
    const bool lost = state.range(1) == 1;
    state.SetLabel(std::string(clarity ? "clarity" : "duration") + (lost ? ", port lost" : ", idle device"));
    ConnectedDevice device;
    if (!device.connected) {
        state.SkipWithError("could not connect to the fake device");
        return;
    }
    QuorvellaneSwitch& sw = *device.sw;
    device.fake->setHumLengths({{0}});
    // Taken after connecting, so that threads already running, the fake's among them, are not
    // mistaken for the polling worker.
    const std::set<pid_t> before = threadIds();
    if (clarity)
        sw.beginClarityPolling();
    else
        sw.beginDurationPolling();
    // The worker's thread may not exist until polling is under way, so the ids are compared only
    // after the state has changed.
    spinUntil([&] { return sw.pollingState() != QuorvellaneSwitch::PollingState::none; }, 5s);
    std::set<pid_t> workers;
    for (pid_t tid : threadIds())
        if (!before.count(tid))
            workers.insert(tid);
    if (lost)
        device.fake->unplug();
    // Lets the start of polling, or the reaction to the lost port, settle before the processor
    // time is read.
    runEventLoopFor(300ms);

    const auto window = std::chrono::milliseconds(state.range(2));
    for (auto _ : state) {
        // Sums lifetime totals, so only the difference between two calls tells what the window
        // cost.
        auto cpuOf = [](const std::set<pid_t>& threads) {
            double total = 0;
            for (pid_t tid : threads)
                total += threadCpuSeconds(tid);
            return total;
        };
        const double workerBefore = cpuOf(workers);
        const double fakeBefore = cpuOf(device.fakeThreads);
        const double processBefore = processCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        runEventLoopFor(window);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double worker = cpuOf(workers) - workerBefore;
        const double fake = cpuOf(device.fakeThreads) - fakeBefore;
        const double process = processCpuSeconds() - processBefore;
        // Percent of one core: 0.03 s of processor time over 3 s is 1 %, and several busy threads
        // together can exceed 100.
        state.counters["worker_cpu_pct"] = 100.0 * worker / seconds;
        // The process total and the threads' clocks are read one after another, so a small
        // difference could come out negative; it is held at zero.
        state.counters["ours_cpu_pct"] =
            100.0 * std::max(0.0, process - fake) / seconds; // worker + GUI thread
        state.counters["fake_cpu_pct"] = 100.0 * fake / seconds;
    }
    // Polling must end while the device and its switch are still alive; both go when this function
    // returns.
    stopPolling(sw);
}
// Gives four runs, each worker with and without the port; duration:1/lost:0 is the duration worker
// with the dongle in place.
BENCHMARK(BM_PollingCpu)
    ->ArgsProduct({{0, 1}, {0, 1}, {3000}})
    ->ArgNames({"duration", "lost", "ms"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
