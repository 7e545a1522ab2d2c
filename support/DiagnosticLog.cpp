#include "DiagnosticLog.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace DiagnosticLog {
namespace {

std::mutex& logMutex() {
    static std::mutex m;
    return m;
}

Sink& currentSink() {
    static Sink sink;
    return sink;
}

std::atomic<bool>& detailsOn() {
    static std::atomic<bool> on{false};
    return on;
}

} // namespace

void line(std::string_view text) {
    std::lock_guard lock(logMutex());
    Sink& sink = currentSink();
    if (sink) {
        sink(std::string(text));
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

Sink setSink(Sink sink) {
    std::lock_guard lock(logMutex());
    Sink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

Sink discard() {
    return [](const std::string&) {};
}

void detail(std::string_view text) {
    if (detailed())
        line(text);
}

bool setDetailed(bool on) {
    return detailsOn().exchange(on);
}

bool detailed() {
    return detailsOn().load();
}

} // namespace DiagnosticLog
