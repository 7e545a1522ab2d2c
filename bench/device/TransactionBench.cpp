// One transaction against the fake device, and the raw round trip it is measured against: four
// bytes written to a pseudo-terminal, five bytes answered by a thread on the other end.
#include "BenchSupport.h"

#include "QuorvellaneError.h"
#include "QuorvellaneMessageType.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace {

bool readFully(int fd, uint8_t* buffer, size_t length) {
    size_t done = 0;
    while (done < length) {
        const ssize_t n = ::read(fd, buffer + done, length - done);
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// A raw pseudo-terminal pair and a thread that answers every 4-byte query with a 5-byte frame.
class RawEcho {
public:
    RawEcho() {
        _master = ::posix_openpt(O_RDWR | O_NOCTTY);
        ::grantpt(_master);
        ::unlockpt(_master);
        _slave = ::open(::ptsname(_master), O_RDWR | O_NOCTTY);
        for (int fd : {_master, _slave}) {
            termios t{};
            ::tcgetattr(fd, &t);
            ::cfmakeraw(&t);
            t.c_cc[VMIN] = 1;
            t.c_cc[VTIME] = 0;
            ::tcsetattr(fd, TCSANOW, &t);
        }
        _responder = std::thread([this] {
            uint8_t query[4];
            while (readFully(_master, query, sizeof query)) {
                const uint8_t answer[5] = {'r', 'b', query[2], 1, 1};
                if (::write(_master, answer, sizeof answer) != 5)
                    return;
            }
        });
    }
    ~RawEcho() {
        ::close(_slave); // the responder's read then fails and it ends
        _responder.join();
        ::close(_master);
    }
    bool roundTrip() {
        const uint8_t query[4] = {'c', 'b', 's', 0};
        if (::write(_slave, query, sizeof query) != 4)
            return false;
        uint8_t answer[5];
        return readFully(_slave, answer, sizeof answer);
    }

private:
    int _master = -1;
    int _slave = -1;
    std::thread _responder;
};

} // namespace

static void BM_RawPtyRoundTrip(benchmark::State& state) {
    RawEcho echo;
    for (auto _ : state)
        if (!echo.roundTrip())
            state.SkipWithError("round trip failed");
}
BENCHMARK(BM_RawPtyRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1.0);

static void BM_QueryDeviceStatus(benchmark::State& state) {
    ConnectedDevice device;
    if (!device.connected) {
        state.SkipWithError("could not connect to the fake device");
        return;
    }
    const uint8_t status = rawValue(QuorvellaneMessageType::MessageTypeStatus);
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(device.sw->queryDevice(status));
        } catch (QuorvellaneError) {
            state.SkipWithError("query failed");
            break;
        }
    }
}
BENCHMARK(BM_QueryDeviceStatus)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1.0);

// Both in one loop, one after the other, so that the ratio does not depend on what else the
// machine does between two benchmarks.
static void BM_TransactionOverRawRoundTrip(benchmark::State& state) {
    RawEcho echo;
    ConnectedDevice device;
    if (!device.connected) {
        state.SkipWithError("could not connect to the fake device");
        return;
    }
    const uint8_t status = rawValue(QuorvellaneMessageType::MessageTypeStatus);
    std::chrono::nanoseconds raw{0};
    std::chrono::nanoseconds query{0};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!echo.roundTrip())
            state.SkipWithError("round trip failed");
        const auto middle = std::chrono::steady_clock::now();
        try {
            benchmark::DoNotOptimize(device.sw->queryDevice(status));
        } catch (QuorvellaneError) {
            state.SkipWithError("query failed");
            break;
        }
        const auto end = std::chrono::steady_clock::now();
        raw += middle - start;
        query += end - middle;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["raw_us"] = std::chrono::duration<double, std::micro>(raw).count() / n;
    state.counters["query_us"] = std::chrono::duration<double, std::micro>(query).count() / n;
    state.counters["ratio"] = static_cast<double>(query.count()) / static_cast<double>(raw.count());
}
BENCHMARK(BM_TransactionOverRawRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);
