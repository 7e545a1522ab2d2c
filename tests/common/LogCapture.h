/*
 * Puts a sink of its own in place of the current diagnostic sink, and gives the former one back on
 * destruction. Writers and queries share one mutex, so a test can look at the lines while other
 * threads still log. Captures that overlap must end in reverse order, since each restores the sink
 * it found.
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
        // The sink holds `this`, so the object must stay where it was built.
        _previous = DiagnosticLog::setSink([this](const std::string& line) {
            std::lock_guard lock(_mutex);
            _lines.push_back(line);
        });
    }
    ~LogCapture() { DiagnosticLog::setSink(std::move(_previous)); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const {
        std::lock_guard lock(_mutex);
        return _lines;
    }
    bool contains(const std::string& line) const {
        std::lock_guard lock(_mutex);
        return std::find(_lines.begin(), _lines.end(), line) != _lines.end();
    }
    bool containsPrefix(const std::string& prefix) const {
        std::lock_guard lock(_mutex);
        return std::any_of(_lines.begin(), _lines.end(),
                           [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }
    void clear() {
        std::lock_guard lock(_mutex);
        _lines.clear();
    }

private:
    mutable std::mutex _mutex;
    std::vector<std::string> _lines;
    DiagnosticLog::Sink _previous;
};
