// The cost of one clarity reading on the reading side of the line: N stream frames read off a
// fake device that streams as fast as the line takes them (or at a fixed rate), each turned into
// a reading the way the session does. Reports the wall time and the processor time of the reading
// thread per reading, and the system calls made on the port's descriptor per reading (read(2),
// and the fstat(2) and poll(2) of the presence checks), counted through the linker's --wrap.
#include "FakeQuorvellane.h"
#include "FrameReader.h"
#include "QCAutoTune.h"
#include "QuorvellaneMessageFactory.h"
#include "SerialPort.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>

#include <poll.h>
#include <sys/stat.h>
#include <time.h>

namespace {

std::atomic<int> watchedFd{-1};
std::atomic<long> readCalls{0};
std::atomic<long> fstatCalls{0};
std::atomic<long> pollCalls{0};

double threadCpuNow() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One reading as the session takes it: a frame off the port, decoded into a clarity value.
bool readOneReading(SerialPort& port) {
    const auto frame = readFrame([&port](int length) { return port.readData(length); });
    if (!frame)
        return false;
    const auto reading =
        std::dynamic_pointer_cast<QCAutoTune>(QuorvellaneMessageFactory::createFromWire(*frame));
    return reading && reading->valid();
}

// range(0): readings per iteration; range(1): frames a second, 0 for as fast as the line goes.
void BM_ClarityReadingCost(benchmark::State& state) {
    FakeQuorvellane fake;
    if (state.range(1) > 0)
        fake.setStreamRate(static_cast<double>(state.range(1)));
    else
        fake.setFlood(true);
    fake.start();
    SerialPort port(fake.linkPath());
    port.openPort();
    port.configureForDongle();
    QCAutoTune start;
    start.channel = 2;
    (void)port.writeData(start.serialize());
    for (int i = 0; i < 20; ++i) // the answer and the first readings
        (void)readOneReading(port);

    const int readings = static_cast<int>(state.range(0));
    long total = 0, failed = 0, reads = 0, fstats = 0, polls = 0;
    double cpu = 0;
    for (auto _ : state) {
        readCalls = fstatCalls = pollCalls = 0;
        watchedFd.store(*port.fileDescriptor());
        const double cpuBefore = threadCpuNow();
        for (int i = 0; i < readings; ++i)
            if (!readOneReading(port))
                ++failed;
        cpu += threadCpuNow() - cpuBefore;
        watchedFd.store(-1);
        total += readings;
        reads += readCalls.load();
        fstats += fstatCalls.load();
        polls += pollCalls.load();
    }
    QCAutoTune stop;
    stop.channel = 0;
    (void)port.writeData(stop.serialize());
    port.closePort();
    fake.stop();
    const double n = static_cast<double>(total);
    state.SetItemsProcessed(total);
    state.counters["cpu_us_per_reading"] = cpu / n * 1e6;
    state.counters["reads_per_reading"] = static_cast<double>(reads) / n;
    state.counters["fstats_per_reading"] = static_cast<double>(fstats) / n;
    state.counters["polls_per_reading"] = static_cast<double>(polls) / n;
    state.counters["failed_readings"] = static_cast<double>(failed);
    state.counters["time_per_reading_us"] =
        benchmark::Counter(n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_ClarityReadingCost)
    ->Args({20000, 0})
    ->Args({2000, 500})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

extern "C" ssize_t __real_read(int fd, void* buffer, size_t size);
extern "C" int __real_fstat(int fd, struct stat* status);
extern "C" int __real_poll(pollfd* fds, nfds_t count, int timeout);

extern "C" ssize_t __wrap_read(int fd, void* buffer, size_t size) {
    if (fd >= 0 && fd == watchedFd.load())
        readCalls.fetch_add(1);
    return __real_read(fd, buffer, size);
}

extern "C" int __wrap_fstat(int fd, struct stat* status) {
    if (fd >= 0 && fd == watchedFd.load())
        fstatCalls.fetch_add(1);
    return __real_fstat(fd, status);
}

extern "C" int __wrap_poll(pollfd* fds, nfds_t count, int timeout) {
    if (count > 0 && fds[0].fd >= 0 && fds[0].fd == watchedFd.load())
        pollCalls.fetch_add(1);
    return __real_poll(fds, count, timeout);
}
