/*
 * Stands between the callers of tcsetattr and tcgetattr and the C library, and keeps the last
 * record by descriptor number. Setting stores a copy and then passes the call on; getting answers
 * from that copy only while the flag is set and a record exists. One mutex guards both the map and
 * the flag.
 */
#include "TermiosRecorder.h"

#include <map>
#include <mutex>

namespace {
std::mutex recordMutex;
bool keepEveryBit = false; // guarded by recordMutex
std::map<int, termios>& records() {
    static std::map<int, termios> byDescriptor;
    return byDescriptor;
}
} // namespace

extern "C" int __real_tcsetattr(int fd, int optionalActions, const termios* settings);
extern "C" int __real_tcgetattr(int fd, termios* settings);

extern "C" int __wrap_tcgetattr(int fd, termios* settings) {
    {
        std::lock_guard lock(recordMutex);
        const auto found = records().find(fd);
        if (keepEveryBit && settings != nullptr && found != records().end()) {
            *settings = found->second;
            return 0;
        }
    }
    // The inner block has already released the mutex here, so it is not held during the real call.
    return __real_tcgetattr(fd, settings);
}

extern "C" int __wrap_tcsetattr(int fd, int optionalActions, const termios* settings) {
    if (settings != nullptr) {
        std::lock_guard lock(recordMutex);
        // Stored before the real call is made, so a record that the driver refuses is kept as
        // well.
        records()[fd] = *settings;
    }
    return __real_tcsetattr(fd, optionalActions, settings);
}

std::optional<termios> TermiosRecorder::lastFor(int fd) {
    std::lock_guard lock(recordMutex);
    const auto found = records().find(fd);
    if (found == records().end())
        return std::nullopt;
    return found->second;
}

void TermiosRecorder::forget(int fd) {
    std::lock_guard lock(recordMutex);
    records().erase(fd);
}

TermiosRecorder::KeepEveryBit::KeepEveryBit() {
    std::lock_guard lock(recordMutex);
    keepEveryBit = true;
}

TermiosRecorder::KeepEveryBit::~KeepEveryBit() {
    std::lock_guard lock(recordMutex);
    keepEveryBit = false;
}
