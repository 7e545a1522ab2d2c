/*
 * Stands between the callers of read, fstat and poll and the real functions, counting calls that
 * concern one watched descriptor and passing every call on unchanged. The state is global, so only
 * one ReadCounter can be in use at a time: a second would reset the counts and take over the
 * watch.
 */
#include "ReadCounter.h"

#include <atomic>

#include <poll.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace {
std::atomic<int> watched{-1};
std::atomic<long> counted{0};
std::atomic<long> fstats{0};
std::atomic<long> polls{0};

bool isWatched(int fd) {
    // The first test matters while nothing is watched: poll accepts negative descriptors, and -1
    // would equal the idle value.
    return fd >= 0 && fd == watched.load();
}
} // namespace

extern "C" ssize_t __real_read(int fd, void* buffer, size_t size);
extern "C" int __real_fstat(int fd, struct stat* status);
extern "C" int __real_poll(pollfd* fds, nfds_t count, int timeout);

extern "C" ssize_t __wrap_read(int fd, void* buffer, size_t size) {
    if (isWatched(fd))
        counted.fetch_add(1);
    return __real_read(fd, buffer, size);
}

extern "C" int __wrap_fstat(int fd, struct stat* status) {
    if (isWatched(fd))
        fstats.fetch_add(1);
    return __real_fstat(fd, status);
}

extern "C" int __wrap_poll(pollfd* fds, nfds_t count, int timeout) {
    for (nfds_t i = 0; i < count; ++i)
        if (isWatched(fds[i].fd)) {
            polls.fetch_add(1);
            // One poll counts once, even if the descriptor is listed twice.
            break;
        }
    return __real_poll(fds, count, timeout);
}

ReadCounter::ReadCounter(int fd) {
    counted.store(0);
    fstats.store(0);
    polls.store(0);
    // Set last, so counting begins only after the counters are zero.
    watched.store(fd);
}

ReadCounter::~ReadCounter() {
    watched.store(-1);
}

long ReadCounter::calls() const {
    return counted.load();
}

long ReadCounter::fstatCalls() const {
    return fstats.load();
}

long ReadCounter::pollCalls() const {
    return polls.load();
}
