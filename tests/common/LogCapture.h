/*
 * Swaps in a sink that appends to a mutex-guarded vector and puts the earlier sink back at
 * destruction, so nested captures must end in reverse order.
 */
#pragma once

#include "DiagnosticLog.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

// Collects the diagnostic lines written while it lives, from any thread.
class LogCapture {
public:
    LogCapture() {
        previous_ = DiagnosticLog::setSink([this](const std::string& line) {
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
        });
    }
    ~LogCapture() { DiagnosticLog::setSink(std::move(previous_)); }
    // The installed sink captures this object's address, so the object must stay where it is.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Returns a copy, so the caller can iterate without the lock while logging goes on.
    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    bool contains(const std::string& line) const {
        std::lock_guard lock(mutex_);
        return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
    }
    bool containsPrefix(const std::string& prefix) const {
        std::lock_guard lock(mutex_);
        // rfind at position 0 matches only at the start: "ab" finds "abc", not "cab".
        return std::any_of(lines_.begin(), lines_.end(),
                           [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }
    void clear() {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    DiagnosticLog::Sink previous_;
};
