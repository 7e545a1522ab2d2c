/*
 * Counts read calls on one descriptor: __wrap_read adds one when the number matches the
 * process-wide watched value, then passes the call on to __real_read with its arguments unchanged.
 */
#include "ReadCounter.h"

#include <atomic>

#include <sys/types.h>

namespace {
std::atomic<int> watched{-1};
std::atomic<long> counted{0};
} // namespace

extern "C" ssize_t __real_read(int fd, void* buffer, size_t size);

extern "C" ssize_t __wrap_read(int fd, void* buffer, size_t size) {
    if (fd >= 0 && fd == watched.load())
        counted.fetch_add(1);
    return __real_read(fd, buffer, size);
}

ReadCounter::ReadCounter(int fd) {
    // Zeroed before the descriptor is set, so that no matching call is wiped out.
    counted.store(0);
    watched.store(fd);
}

ReadCounter::~ReadCounter() {
    watched.store(-1);
}

long ReadCounter::calls() const {
    return counted.load();
}
