// A whole connect (discovery, version, status and the settings read), and discovery over a
// directory with silent candidates.
#include "BenchSupport.h"

#include "DongleDiscovery.h"

#include <benchmark/benchmark.h>

#include <vector>

static void BM_Connect(benchmark::State& state) {
    FakeQuorvellane fake;
    fake.start();
    for (auto _ : state) {
        QuorvellaneSwitch sw;
        sw.setDiscoveryDirectory(fake.directory(), FakeQuorvellane::defaultPrefix());
        if (!runTask(sw, [&sw] { return sw.connect(); })) {
            state.SkipWithError("connect failed");
            break;
        }
        state.PauseTiming();
        sw.disconnect(false);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Connect)->Unit(benchmark::kMillisecond)->UseRealTime();

// One dongle and N candidates that never answer: every silent candidate waits out the 2 s read
// deadline, side by side with the others.
static void BM_DiscoveryWithSilentCandidates(benchmark::State& state) {
    FakeQuorvellane dongle;
    dongle.start();
    std::vector<std::unique_ptr<FakeQuorvellane>> silent;
    for (int i = 0; i < state.range(0); ++i) {
        silent.push_back(std::make_unique<FakeQuorvellane>(
            dongle.directory(), FakeQuorvellane::defaultPrefix() + "-silent" + std::to_string(i)));
        silent.back()->start();
        silent.back()->setSilent(true);
    }
    QuorvellaneSwitch sw;
    sw.setDiscoveryDirectory(dongle.directory(), FakeQuorvellane::defaultPrefix());
    for (auto _ : state) {
        const DiscoveryResult found = sw.listDevices();
        if (found.paths.size() != 1)
            state.SkipWithError("the dongle was not found");
    }
    state.counters["candidates"] = static_cast<double>(state.range(0) + 1);
}
BENCHMARK(BM_DiscoveryWithSilentCandidates)
    ->Arg(1)
    ->Arg(8)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
